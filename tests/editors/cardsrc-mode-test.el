;;; cardsrc-mode-test.el --- the Emacs mode for card sources, in batch Emacs  -*- lexical-binding: t -*-

;; Run by ctest: emacs -Q --batch -L share/emacs/site-lisp -l ert -l this
;; -f ert-run-tests-batch-and-exit, with MKDECK naming the built mkdeck.
;; Each test works in a scratch directory of its own.

(require 'ert)
(require 'cl-lib)
(require 'cardsrc-mode)
(require 'compile)
(require 'etags)
(require 'imenu)

(defconst cardsrc-test-source
  (concat "#deck title Editors\n"                           ; 1
          "#card @intro start here\n"                       ; 2
          "See !more!the next card! or !$home!Home!.\n"     ; 3
          "Read !$FILE notes.txt!the notes!.\n"             ; 4
          "#end\n"                                          ; 5
          "#rem the second card\n"                          ; 6
          "#card more\n"                                    ; 7
          "Back to !intro!the first!.\n"                    ; 8
          "#end\n"                                          ; 9
          "#link marker \"|\"\n"                            ; 10
          "#card third\n"                                   ; 11
          "Now |more|links| and !plain! text.\n"            ; 12
          "#end\n"))                                        ; 13

(defmacro cardsrc-test-with-file (name text &rest body)
  "Visits a new file NAME holding TEXT in a scratch directory, runs BODY."
  (declare (indent 2))
  `(let* ((dir (file-name-as-directory (make-temp-file "cardsrc-test" t)))
          (file (expand-file-name ,name dir)))
     (unwind-protect
         (progn
           (with-temp-file file (insert ,text))
           (with-current-buffer (find-file-noselect file)
             (unwind-protect (progn ,@body)
               (set-buffer-modified-p nil)
               (kill-buffer))))
       (delete-directory dir t))))

(defun cardsrc-test-face (line text)
  "The face at the first TEXT on line LINE."
  (save-excursion
    (goto-char (point-min))
    (forward-line (1- line))
    (search-forward text (line-end-position))
    (get-text-property (match-beginning 0) 'face)))

(defun cardsrc-test-goto (line text)
  "Point just after the first TEXT on line LINE."
  (goto-char (point-min))
  (forward-line (1- line))
  (search-forward text (line-end-position)))

(ert-deftest cardsrc-mode-found-by-extension-and-content ()
  (cardsrc-test-with-file "guide.cards" "plain words\n"
    (should (eq major-mode 'cardsrc-mode)))
  (cardsrc-test-with-file "guide.txt" "\n  \n#Card intro\n#end\n"
    (should (eq major-mode 'cardsrc-mode)))
  (cardsrc-test-with-file "notes.txt" "Notes\n#card intro\n"
    (should (eq major-mode 'text-mode))))

(ert-deftest cardsrc-mode-faces ()
  (cardsrc-test-with-file "guide.txt" cardsrc-test-source
    (font-lock-ensure)
    (dolist (probe '((1 "#deck title" cardsrc-command-face)
                     (1 "Editors" cardsrc-title-face)
                     (2 "#card" cardsrc-command-face)
                     (2 "intro" cardsrc-card-name-face)
                     (2 "start here" cardsrc-keyword-face)
                     (3 "!more" cardsrc-link-marker-face)
                     (3 "more" cardsrc-link-target-face)
                     (3 "the next card" cardsrc-link-text-face)
                     (3 "$home" cardsrc-reserved-face)
                     (4 "$FILE" cardsrc-reserved-face)
                     (4 "notes.txt" cardsrc-file-data-face)
                     (6 "the second" font-lock-comment-face)
                     (10 "\"|\"" cardsrc-argument-face)
                     ;; After the link marker command "|" marks links, "!" is text.
                     (12 "more" cardsrc-link-target-face)
                     (12 "links" cardsrc-link-text-face)
                     (12 "plain" nil)))
      (should (equal (list (nth 0 probe) (nth 1 probe) (cardsrc-test-face (nth 0 probe) (nth 1 probe)))
                     probe)))))

(ert-deftest cardsrc-mode-imenu-lists-the-cards ()
  (cardsrc-test-with-file "guide.txt" cardsrc-test-source
    (should (equal (mapcar (lambda (item) (cons (car item) (line-number-at-pos (cdr item))))
                           (funcall imenu-create-index-function))
                   '(("intro" . 2) ("more" . 7) ("third" . 11))))))

(ert-deftest cardsrc-mode-completes-card-names-in-a-link-target ()
  (cardsrc-test-with-file "guide.txt" cardsrc-test-source
    (cardsrc-test-goto 8 "Back to ")
    (insert "!mo")
    (completion-at-point)
    (should (equal (buffer-substring (line-beginning-position) (line-end-position))
                   "Back to !more!intro!the first!."))
    ;; Outside a link's target nothing is offered.
    (cardsrc-test-goto 3 "the ne")
    (should-not (cardsrc-completion-at-point))))

(ert-deftest cardsrc-mode-compile-finds-the-error-and-tags-find-the-card ()
  (let ((cardsrc-mkdeck (getenv "MKDECK")))
    (cardsrc-test-with-file "guide.txt" (concat cardsrc-test-source "#card broken\nA |bad link\n#end\n")
      (should (string-match-p "--gnu-messages" compile-command))
      (let* ((source (current-buffer))
             (compilation (compile compile-command)))
        (with-current-buffer compilation
          (while (get-buffer-process compilation) (accept-process-output nil 0.05))
          (goto-char (point-min))
          (compilation-next-error 1)
          (should (looking-at "guide.txt:15: error: Missing '!' on line 15, col 12$"))
          (compile-goto-error)
          (should (eq (current-buffer) source))
          (should (= (line-number-at-pos) 15)))
        (kill-buffer compilation))
      ;; The TAGS file the compile wrote: M-. on a link target, with no
      ;; question about which tags table.
      (should (file-exists-p "TAGS"))
      (should (equal tags-file-name (expand-file-name "TAGS")))
      (let ((tags-add-tables nil))
        (cardsrc-test-goto 3 "!mo")
        (xref-find-definitions (xref-backend-identifier-at-point (xref-find-backend)))
        (should (equal (buffer-substring (line-beginning-position) (line-end-position)) "#card more"))
        (should (= (line-number-at-pos) 7))))))

;; Compiled with warnings as errors (into the scratch directory): a wrong
;; call, an unknown function or a free variable fails here.
(ert-deftest cardsrc-mode-byte-compiles-without-warnings ()
  (let* ((dir (make-temp-file "cardsrc-test" t))
         (byte-compile-dest-file-function (lambda (_) (expand-file-name "cardsrc-mode.elc" dir)))
         (byte-compile-error-on-warn t))
    (unwind-protect
        (should (byte-compile-file (locate-library "cardsrc-mode.el")))
      (delete-directory dir t))))

;;; cardsrc-mode-test.el ends here
