" Card sources of helpkit's mkdeck: every file ending in ".cards", and a
" ".txt" file whose first line that is not blank is a command of the card
" source language (the plain-text default ".txt" is set before this runs).
autocmd BufNewFile,BufRead *.cards set filetype=cardsrc
autocmd BufNewFile,BufRead *.txt if cardsrc#detect() | set filetype=cardsrc | endif
