;;; cardsrc-mode.el --- major mode for card sources of helpkit's mkdeck  -*- lexical-binding: t -*-

;;; Commentary:

;; Card sources are the plain-text files mkdeck compiles into help decks.
;; This mode highlights their commands, the card line's name and keywords,
;; links with their markers, target and shown text, reserved targets ($HOME
;; ...), file data, comments and the menu line, following the command
;; character and link marker commands.  M-x compile runs mkdeck with
;; --gnu-messages (and --etags, for M-. on a link target), so that
;; compilation-mode finds its errors; imenu lists the cards; completion at
;; point (M-TAB, C-M-i) offers the card names in a link's target.
;;
;; Files ending in ".cards" use the mode, and ".txt" files whose first line
;; that is not blank is a command of the language.  To use it from a tree
;; that is not installed:
;;
;;   (add-to-list 'load-path "/path/to/helpkit/share/emacs/site-lisp")
;;   (require 'cardsrc-mode)

;;; Code:

(defgroup cardsrc nil
  "Card sources of helpkit's mkdeck."
  :group 'languages)

(defvar tags-file-name)

(defcustom cardsrc-mkdeck "mkdeck"
  "The mkdeck program that `compile' runs."
  :type 'string)

(defcustom cardsrc-command-char ?#
  "The command character a source starts with (mkdeck's -cc)."
  :type 'character)

(defcustom cardsrc-link-marker ?!
  "The link marker a source starts with (mkdeck's -lm)."
  :type 'character)

(defface cardsrc-command-face '((t :inherit font-lock-keyword-face))
  "Face of a command's keyword.")
(defface cardsrc-unknown-command-face '((t :inherit font-lock-warning-face))
  "Face of a command line mkdeck does not know.")
(defface cardsrc-card-name-face '((t :inherit font-lock-function-name-face))
  "Face of the name on a card line.")
(defface cardsrc-keyword-face '((t :inherit font-lock-type-face))
  "Face of the keywords on a card line.")
(defface cardsrc-link-marker-face '((t :inherit font-lock-builtin-face))
  "Face of the three markers of a link.")
(defface cardsrc-link-target-face '((t :inherit font-lock-variable-name-face))
  "Face of a link's target.")
(defface cardsrc-link-text-face '((t :inherit link))
  "Face of a link's shown text.")
(defface cardsrc-reserved-face '((t :inherit font-lock-constant-face))
  "Face of a reserved link target ($HOME, $FILE ...).")
(defface cardsrc-file-data-face '((t :inherit font-lock-string-face))
  "Face of the file data of a $FILE, $EXEC or $EXPT link.")
(defface cardsrc-argument-face '((t :inherit font-lock-constant-face))
  "Face of a command's argument (numbers, first, last, a character).")
(defface cardsrc-title-face '((t :inherit bold))
  "Face of the deck title.")
(defface cardsrc-menu-face '((t :inherit font-lock-preprocessor-face))
  "Face of the menu line's text.")

;;; The command character and link marker in force

(defvar-local cardsrc--segments-cache nil
  "(TICK . SEGMENTS) of `cardsrc--segments'.")

(defun cardsrc--segments ()
  "The command character and link marker in force: a list of
\(START COMMAND-CHAR LINK-MARKER), START the position they hold from, as
mkdeck reads them: changed from the line after their commands."
  (let ((tick (buffer-chars-modified-tick)))
    (unless (eql (car cardsrc--segments-cache) tick)
      (let ((cc cardsrc-command-char) (lm cardsrc-link-marker) (case-fold-search t)
            (segments nil))
        (save-match-data
        (push (list (point-min) cc lm) segments)
        (save-excursion
          (save-restriction
            (widen)
            (goto-char (point-min))
            (while (re-search-forward "^.\\(command character\\|link marker\\)[ \t]*\"\\(.\\)\"" nil t)
              (when (eq (char-after (line-beginning-position)) cc)
                (if (string-prefix-p "l" (downcase (match-string 1)))
                    (setq lm (string-to-char (match-string 2)))
                  (setq cc (string-to-char (match-string 2))))
                (push (list (min (point-max) (1+ (line-end-position))) cc lm) segments))))))
        (setq cardsrc--segments-cache (cons tick (nreverse segments)))))
    (cdr cardsrc--segments-cache)))

(defun cardsrc--chars-at (pos)
  "(COMMAND-CHAR . LINK-MARKER) in force at POS."
  (let ((found (car (cardsrc--segments))))
    (dolist (segment (cardsrc--segments))
      (when (<= (car segment) pos) (setq found segment)))
    (cons (nth 1 found) (nth 2 found))))

;;; Highlighting

(defconst cardsrc--commands
  '(("center line" . args) ("center text" . args) ("card" . card) ("deck title" . title)
    ("menu" . menu) ("size to biggest" . args) ("size" . args) ("location" . args)
    ("default menu link" . args) ("default card link" . args)
    ("default global card link" . args) ("end" . args) ("rem" . comment) ("comment" . comment))
  "Command keywords in the order mkdeck tries them, each over its own length.")

(defun cardsrc--face (from to face)
  (when (< from to) (put-text-property from to 'face face)))

(defun cardsrc--link-parts (from to lm)
  "The complete links between FROM and TO with marker LM: a list of
\(START MID END) positions of their three markers."
  (let ((marks nil) (links nil) (pos from))
    (while (< pos to)
      (when (and (eq (char-after pos) lm)
                 (not (and (> pos from) (eq (char-before pos) ?\\))))
        (push pos marks)
        (when (= (length marks) 3)
          (push (reverse marks) links)
          (setq marks nil)))
      (setq pos (1+ pos)))
    (nreverse links)))

(defun cardsrc--fontify-links (from to lm)
  (dolist (link (cardsrc--link-parts from to lm))
    (let* ((start (nth 0 link)) (mid (nth 1 link)) (end (nth 2 link))
           (target (buffer-substring-no-properties (1+ start) mid))
           (case-fold-search t))
      (dolist (mark link) (cardsrc--face mark (1+ mark) 'cardsrc-link-marker-face))
      (cond
       ((string-match "\\`\\$\\(file\\|exec\\|expt\\)" target)
        (cardsrc--face (1+ start) (+ start 6) 'cardsrc-reserved-face)
        (cardsrc--face (+ start 6) mid 'cardsrc-file-data-face))
       ((string-match "\\`\\$\\(last\\|fwin\\|home\\|prev\\|next\\|srch\\|quit\\|pgup\\|pgdn\\)" target)
        (cardsrc--face (1+ start) mid 'cardsrc-reserved-face))
       (t (cardsrc--face (1+ start) mid 'cardsrc-link-target-face)))
      (cardsrc--face (1+ mid) end 'cardsrc-link-text-face))))

(defun cardsrc--command-kind (bol eol cc)
  "What the command line from BOL to EOL is: (KIND . KEYWORD-END)."
  (let ((text (downcase (buffer-substring-no-properties (1+ bol) eol)))
        (found nil))
    (dolist (command cardsrc--commands)
      (when (and (not found) (string-prefix-p (car command) text))
        (setq found (cons (cdr command) (+ bol 1 (length (car command)))))))
    (cond (found found)
          ((or (string-prefix-p (string (downcase cc)) text) (string-prefix-p "-" text))
           (cons 'comment eol))
          ((string-prefix-p "command character" text) (cons 'character (+ bol 18)))
          ((string-prefix-p "link marker" text) (cons 'character (+ bol 12)))
          (t (cons 'unknown eol)))))

(defun cardsrc--fontify-command (bol eol cc lm)
  (let* ((kind (cardsrc--command-kind bol eol cc))
         (keyword-end (min eol (cdr kind))))
    (pcase (car kind)
      ('comment (cardsrc--face bol eol 'font-lock-comment-face))
      ('unknown (cardsrc--face bol eol 'cardsrc-unknown-command-face))
      (_
       (cardsrc--face bol keyword-end 'cardsrc-command-face)
       (pcase (car kind)
         ('title (cardsrc--face keyword-end eol 'cardsrc-title-face))
         ('menu (cardsrc--face keyword-end eol 'cardsrc-menu-face)
                (cardsrc--fontify-links keyword-end eol lm))
         ('card (cardsrc--fontify-card-line keyword-end eol lm))
         (_ (save-excursion
              (goto-char keyword-end)
              (while (re-search-forward "\"[^\"]\"\\|-?\\<[0-9]+\\>\\|\\<\\(first\\|last\\)\\>" eol t)
                (cardsrc--face (match-beginning 0) (match-end 0) 'cardsrc-argument-face)))))))))

(defun cardsrc--fontify-card-line (from eol lm)
  "The name and keywords of a card line, its text from FROM to EOL."
  (save-excursion
    (goto-char from)
    (skip-chars-forward " \t" eol)
    (let ((start (point)))
      (if (eq (char-after) lm)
          (let ((mid (save-excursion (forward-char 1) (search-forward (string lm) eol t))))
            (goto-char (or mid eol)))
        (skip-chars-forward "^ \t" eol))
      (cardsrc--face start (point) 'cardsrc-card-name-face)
      (cardsrc--face (point) eol 'cardsrc-keyword-face))))

(defun cardsrc--fontify (limit)
  "Highlights the lines from point to LIMIT; a font-lock matcher that
does its work itself and so matches nothing."
  (while (< (point) limit)
    (let* ((bol (line-beginning-position)) (eol (line-end-position))
           (chars (cardsrc--chars-at bol)))
      (if (eq (char-after bol) (car chars))
          (cardsrc--fontify-command bol eol (car chars) (cdr chars))
        (cardsrc--fontify-links bol eol (cdr chars)))
      (forward-line 1)
      (when (= (point) eol) (goto-char limit))))
  nil)

(defconst cardsrc-font-lock-keywords '((cardsrc--fontify))
  "The highlighting: one matcher that does it all, line by line.")

;;; Cards: imenu and completion

(defun cardsrc--cards ()
  "The cards of the buffer: a list of (NAME . POSITION of its card line)."
  (let ((cards nil) (case-fold-search t))
    (save-excursion
      (save-restriction
        (widen)
        (goto-char (point-min))
        (while (re-search-forward "^.card[ \t]*@?\\([^ \t\n]+\\)" nil t)
          (let* ((name (match-string-no-properties 1))
                 (bol (line-beginning-position))
                 (chars (cardsrc--chars-at bol)))
            (when (eq (char-after bol) (car chars))
              (when (eq (aref name 0) (cdr chars))
                (setq name (car (split-string (substring name 1) (regexp-quote (string (cdr chars)))))))
              (unless (string= name "") (push (cons name bol) cards)))))))
    (nreverse cards)))

(defun cardsrc-imenu-index ()
  "The imenu index: the cards in source order."
  (cardsrc--cards))

(defun cardsrc-completion-at-point ()
  "Completes a card name in the link target at point."
  (let* ((bol (line-beginning-position))
         (lm (cdr (cardsrc--chars-at bol)))
         (links (cardsrc--link-parts bol (point) lm))
         (open (save-excursion
                 ;; The markers after the last complete link before point.
                 (let ((pos (if links (1+ (nth 2 (car (last links)))) bol)) (marks nil))
                   (while (< pos (point))
                     (when (and (eq (char-after pos) lm) (not (eq (char-before pos) ?\\)))
                       (push pos marks))
                     (setq pos (1+ pos)))
                   marks))))
    (when (= (length open) 1)
      (let ((start (1+ (car open)))
            (end (save-excursion
                   (if (search-forward (string lm) (line-end-position) t) (1- (point)) (point)))))
        (list start end (mapcar #'car (cardsrc--cards))
              :exclusive 'no
              :annotation-function (lambda (_) " card"))))))

;;; The mode

(defun cardsrc--compile-command ()
  (when buffer-file-name
    (concat cardsrc-mkdeck " --gnu-messages --etags "
            (if (eq (coding-system-base buffer-file-coding-system) 'utf-8) "--utf8 " "")
            (shell-quote-argument (file-name-nondirectory buffer-file-name)))))

;;;###autoload
(define-derived-mode cardsrc-mode text-mode "Cards"
  "Major mode for card sources of helpkit's mkdeck."
  (setq-local font-lock-defaults '(cardsrc-font-lock-keywords t))
  (setq-local comment-start (concat (string cardsrc-command-char) "rem "))
  (setq-local comment-start-skip (concat "^" (regexp-quote (string cardsrc-command-char)) "\\(rem\\|comment\\)\\s-*"))
  (setq-local comment-end "")
  (setq-local compile-command (or (cardsrc--compile-command) compile-command))
  ;; The TAGS file that compile-command writes beside the deck, in the
  ;; directory the compile runs in: M-. finds the cards without asking.
  (setq-local tags-file-name (expand-file-name "TAGS"))
  (setq-local imenu-create-index-function #'cardsrc-imenu-index)
  (setq-local case-fold-search t)
  (add-hook 'completion-at-point-functions #'cardsrc-completion-at-point nil t))

;;;###autoload
(defun cardsrc-source-p ()
  "True when the buffer's \".txt\" file opens with a card source command."
  (and buffer-file-name
       (string-match-p "\\.txt\\'" buffer-file-name)
       (save-excursion
         (goto-char (point-min))
         (skip-chars-forward " \t\n")
         (let ((case-fold-search t))
           (looking-at "#\\(card\\|deck title\\|menu\\|rem\\|comment\\|command character\\|link marker\\|size\\|location\\|default \\(menu\\|card\\|global\\)\\)")))))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.cards\\'" . cardsrc-mode))
;;;###autoload
(add-to-list 'magic-mode-alist '(cardsrc-source-p . cardsrc-mode))

(provide 'cardsrc-mode)

;;; cardsrc-mode.el ends here
