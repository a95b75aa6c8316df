" Card sources of helpkit's mkdeck: :make compiles the buffer's file with
" mkdeck (messages in the FILE:LINE: form, a tags file beside the deck), the
" quickfix list reads its messages, card names are words, Ctrl-] on a link
" target finds its card (the case of a-z ignored, as links are resolved), and
" completion in a link's target (Ctrl-X Ctrl-O) offers the card names.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

let s:segments = cardsrc#segments()
let s:last = s:segments[-1]

" mkdeck as g:cardsrc_mkdeck names it, with g:cardsrc_mkdeck_options; --utf8
" for a buffer Vim holds as UTF-8.
let s:options = '--gnu-messages --tags'
if &l:fileencoding ==? 'utf-8' || (&l:fileencoding ==# '' && &encoding ==? 'utf-8')
  let s:options .= ' --utf8'
endif
let s:options .= get(g:, 'cardsrc_mkdeck_options', '') ==# '' ? '' : ' ' . g:cardsrc_mkdeck_options
let &l:makeprg = get(g:, 'cardsrc_mkdeck', 'mkdeck') . ' ' . s:options . ' %:S'
setlocal errorformat=%f:%l:\ %trror:\ %m,%f:%l:\ %tarning:\ %m,%f:\ %trror:\ %m,%f:\ %tarning:\ %m,%-G%.%#

let &l:commentstring = s:last[1] . 'rem %s'
" A card name runs to the next blank: every printable character but the link
" markers (and the blank) is part of a word.
let &l:iskeyword = '@,33-255'
for s:segment in s:segments
  let &l:iskeyword .= ',^' . char2nr(s:segment[2])
endfor
setlocal tagcase=ignore
setlocal omnifunc=cardsrc#complete

augroup cardsrc_refresh
  autocmd! * <buffer>
  autocmd TextChanged,InsertLeave <buffer> call cardsrc#refresh()
augroup END

let b:undo_ftplugin = 'setlocal makeprg< errorformat< commentstring< iskeyword< tagcase< omnifunc<'
      \ . ' | autocmd! cardsrc_refresh * <buffer>'
unlet s:segments s:segment s:last s:options
