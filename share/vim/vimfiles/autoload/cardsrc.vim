" Card sources of helpkit's mkdeck: what the filetype's detection, syntax,
" completion and jumps share. Commands are recognised as mkdeck recognises
" them: the command character first, then a keyword compared over its own
" length without regard to case.

" A command that opens a card source: the first line that is not blank.
function! cardsrc#detect() abort
  for lnum in range(1, min([line('$'), 50]))
    let text = getline(lnum)
    if text =~# '^\s*$'
      continue
    endif
    return text =~? '^#\%(card\|deck title\|menu\|rem\|comment\|command character\|link marker\|size\|location\|default \%(menu\|card\|global\)\)'
  endfor
  return 0
endfunction

" The command character and link marker in force on each line: a list of
" [first line, command character, link marker], the first from line 1 on.
" They start as -cc and -lm give them (b:/g:cardsrc_command_char,
" b:/g:cardsrc_link_marker; "#" and "!" by default) and change from the line
" after a "command character" or "link marker" command, as mkdeck reads them.
function! cardsrc#segments() abort
  let cc = get(b:, 'cardsrc_command_char', get(g:, 'cardsrc_command_char', '#'))
  let lm = get(b:, 'cardsrc_link_marker', get(g:, 'cardsrc_link_marker', '!'))
  let segments = [[1, cc, lm]]
  let lnum = 0
  for text in getline(1, '$')
    let lnum += 1
    if text !~? '^.\%(command character\|link marker\)' || text[0] !=# cc
      continue
    endif
    let is_marker = text =~? '^.link marker'
    let arg = trim(text[is_marker ? 12 : 18 :])
    if arg[0] !=# '"' || arg[2] !=# '"' || strlen(arg) < 3
      continue
    endif
    if is_marker
      let lm = arg[1]
    else
      let cc = arg[1]
    endif
    call add(segments, [lnum + 1, cc, lm])
  endfor
  return segments
endfunction

" The segment of line `lnum`.
function! s:segment_of(segments, lnum) abort
  let found = a:segments[0]
  for segment in a:segments
    if segment[0] <= a:lnum
      let found = segment
    endif
  endfor
  return found
endfunction

" Where the link target under the cursor starts (a byte index into the line),
" or -1 when the cursor is not in a link's target: the markers before the
" cursor, escaped ones (a backslash before) left out, open a target, a shown
" text, and end the link in turn.
function! s:target_start() abort
  let lm = s:segment_of(cardsrc#segments(), line('.'))[2]
  let text = getline('.')[: col('.') - 2]
  let state = 0
  let start = -1
  let i = 0
  while i < strlen(text)
    if text[i] ==# lm && (i == 0 || text[i - 1] !=# '\')
      let state = (state + 1) % 3
      let start = i + 1
    endif
    let i += 1
  endwhile
  return state == 1 ? start : -1
endfunction

" The card names the source defines, from its card lines.
function! s:buffer_cards() abort
  let segments = cardsrc#segments()
  let names = []
  let lnum = 0
  for text in getline(1, '$')
    let lnum += 1
    let [cc, lm] = s:segment_of(segments, lnum)[1:2]
    if text[0] ==# cc && text[1:4] ==? 'card'
      let name = matchstr(text[5:], '^\s*@\=\zs\S\+')
      if name[0] ==# lm
        " A name written as a link: its target.
        let name = get(split(name[1:] . lm, '\V' . escape(lm, '\')), 0, '')
      endif
      if name !=# ''
        call add(names, name)
      endif
    endif
  endfor
  return names
endfunction

" Completion of card names in a link's target ('omnifunc'): the cards of the
" tags file mkdeck --tags wrote, or of the buffer's card lines when no tags
" file names them.
function! cardsrc#complete(findstart, base) abort
  if a:findstart
    let start = s:target_start()
    return start < 0 ? -3 : start
  endif
  let names = []
  for tag in taglist('^\V\c' . escape(a:base, '\'))
    if get(tag, 'kind', '') ==# 'c'
      call add(names, tag.name)
    endif
  endfor
  if empty(names)
    let names = filter(s:buffer_cards(), 'stridx(tolower(v:val), tolower(a:base)) == 0')
  endif
  return sort(uniq(sort(names)), 'i')
endfunction

" Loads the syntax again when the command character or link marker commands
" changed, so that the highlighting follows them.
function! cardsrc#refresh() abort
  let segments = string(cardsrc#segments())
  if segments ==# get(b:, 'cardsrc_segments', '')
    return
  endif
  let b:cardsrc_segments = segments
  syntax clear
  unlet! b:current_syntax
  runtime syntax/cardsrc.vim
endfunction
