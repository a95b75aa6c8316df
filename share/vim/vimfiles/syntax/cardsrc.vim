" Vim syntax file for card sources of helpkit's mkdeck: commands, the card
" line's name and keywords, links with their markers, target and shown text,
" reserved targets ($HOME ...), file data, comments and the menu line. The
" command character and link marker follow their commands: each stretch of
" lines between two such commands gets its own patterns.
if exists('b:current_syntax')
  finish
endif

" A character for a pattern between slashes, taken literally.
function! s:lit(ch) abort
  return escape(a:ch, '\^$.*[]~/')
endfunction

" The items of one stretch of lines: `range` limits the top-level patterns to
" its lines, `k` names its groups apart from those of the other stretches.
function! s:define(k, range, cc, lm) abort
  let C = s:lit(a:cc)
  let M = s:lit(a:lm)
  let open = '\\\@<!' . M                      " a marker no backslash escapes
  let piece = '\%(\\' . M . '\|\%(' . M . '\)\@!.\)'  " anything else, escaped markers too
  let head = a:range . '\_^' . C
  let k = a:k
  let G = {name -> 'cardsrc' . name . k}

  " Links, only when all three markers are there.
  exe 'syn match ' . G('LinkStart') . ' /' . a:range . open . '\ze' . piece . '*' . open . piece . '*' . open . '/'
        \ . ' nextgroup=' . G('LinkTarget') . ',' . G('Reserved') . ',' . G('FileLink') . ',' . G('LinkMid')
  exe 'syn match ' . G('LinkTarget') . ' /' . piece . '\+/ contained nextgroup=' . G('LinkMid')
  exe 'syn match ' . G('Reserved') . ' /\c\$\%(last\|fwin\|home\|prev\|next\|srch\|quit\|pgup\|pgdn\)' . piece . '*/'
        \ . ' contained nextgroup=' . G('LinkMid')
  exe 'syn match ' . G('FileLink') . ' /\c\$\%(file\|exec\|expt\)/ contained nextgroup=' . G('FileData') . ',' . G('LinkMid')
  exe 'syn match ' . G('FileData') . ' /' . piece . '\+/ contained nextgroup=' . G('LinkMid')
  exe 'syn match ' . G('LinkMid') . ' /' . M . '/ contained nextgroup=' . G('LinkText') . ',' . G('LinkEnd')
  exe 'syn match ' . G('LinkText') . ' /' . piece . '\+/ contained nextgroup=' . G('LinkEnd')
  exe 'syn match ' . G('LinkEnd') . ' /' . M . '/ contained'
  exe 'syn match ' . G('Escape') . ' /' . a:range . '\\' . M . '/'

  " Commands: any command line first, so that the known ones, defined later,
  " take their place; the longer keyword after the one it starts with.
  exe 'syn match ' . G('UnknownCommand') . ' /' . head . '.*/'
  exe 'syn match ' . G('Command') . ' /' . head . '\c\%(center line\|center text\|size\|location\|default menu link\|default card link\|default global card link\|size to biggest\)/'
        \ . ' nextgroup=' . G('Arguments')
  exe 'syn match ' . G('Arguments') . ' /.*/ contained contains=cardsrcNumber,cardsrcFirstLast'
  exe 'syn match ' . G('EndCommand') . ' /' . head . '\cend/'
  exe 'syn match ' . G('Command') . ' /' . head . '\c\%(command character\|link marker\)/ nextgroup=' . G('Character') . ' skipwhite'
  exe 'syn match ' . G('Character') . ' /"."/ contained'
  exe 'syn match ' . G('Command') . ' /' . head . '\cdeck title/ nextgroup=' . G('Title') . ' skipwhite'
  exe 'syn match ' . G('Title') . ' /.*/ contained'
  exe 'syn match ' . G('MenuCommand') . ' /' . head . '\cmenu/ nextgroup=' . G('Menu') . ' skipwhite'
  exe 'syn match ' . G('Menu') . ' /.*/ contained contains=' . G('LinkStart')
  exe 'syn match ' . G('CardCommand') . ' /' . head . '\ccard/ nextgroup=' . G('CardName') . ' skipwhite'
  exe 'syn match ' . G('CardName') . ' /@\=\%(' . M . piece . '*\%(' . M . '\)\=\|\S\+\)/ contained nextgroup=' . G('Keywords') . ' skipwhite'
  exe 'syn match ' . G('Keywords') . ' /.*/ contained'
  exe 'syn match ' . G('Comment') . ' /' . head . '\%(\c\%(rem\|comment\)\|' . C . '\|-\).*/'

  for [name, to] in [['LinkStart', 'LinkMarker'], ['LinkMid', 'LinkMarker'], ['LinkEnd', 'LinkMarker'],
        \ ['LinkTarget', 'LinkTarget'], ['LinkText', 'LinkText'], ['Reserved', 'Reserved'],
        \ ['FileLink', 'Reserved'], ['FileData', 'FileData'], ['Escape', 'Escape'],
        \ ['UnknownCommand', 'UnknownCommand'], ['Command', 'Command'], ['Arguments', 'Arguments'],
        \ ['EndCommand', 'Command'], ['Character', 'Character'], ['Title', 'Title'],
        \ ['MenuCommand', 'Command'], ['Menu', 'Menu'], ['CardCommand', 'Command'],
        \ ['CardName', 'CardName'], ['Keywords', 'Keywords'], ['Comment', 'Comment']]
    if k !=# '' || name !=# to
      exe 'hi def link ' . G(name) . ' cardsrc' . to
    endif
  endfor
endfunction

syn match cardsrcNumber /-\=\<\d\+\>/ contained
syn match cardsrcFirstLast /\c\<\%(first\|last\)\>/ contained

let s:segments = cardsrc#segments()
let b:cardsrc_segments = string(s:segments)
for s:i in range(len(s:segments))
  let [s:first, s:cc, s:lm] = s:segments[s:i]
  let s:range = s:first > 1 ? '\%>' . (s:first - 1) . 'l' : ''
  if s:i + 1 < len(s:segments)
    let s:range .= '\%<' . s:segments[s:i + 1][0] . 'l'
  endif
  call s:define(s:i == 0 ? '' : string(s:i), s:range, s:cc, s:lm)
endfor
unlet s:segments s:i s:first s:cc s:lm s:range

hi def link cardsrcLinkMarker Delimiter
hi def link cardsrcLinkTarget Identifier
hi def link cardsrcLinkText Underlined
hi def link cardsrcReserved Special
hi def link cardsrcFileData String
hi def link cardsrcEscape SpecialChar
hi def link cardsrcUnknownCommand Error
hi def link cardsrcCommand Statement
hi def link cardsrcArguments Normal
hi def link cardsrcNumber Number
hi def link cardsrcFirstLast Constant
hi def link cardsrcCharacter String
hi def link cardsrcTitle Title
hi def link cardsrcMenu PreProc
hi def link cardsrcCardName Function
hi def link cardsrcKeywords Type
hi def link cardsrcComment Comment

let b:current_syntax = 'cardsrc'
