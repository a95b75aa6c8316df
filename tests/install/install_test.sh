#!/usr/bin/env bash
# The kit as it is installed: `cmake --install` into a scratch prefix, and the
# Debian package that `cpack -G DEB` makes (into a scratch directory) unpacked
# with `dpkg -x` into a scratch root. Each tree must hold exactly the programs,
# a man page for each, the user guide with its deck and the editor files for
# card sources (which the installed Vim and Emacs must take up); the man pages must
# format without a warning and name every option the program's --help lists;
# the installed mkdeck, found on the PATH, must compile the installed guide
# into the very deck installed beside it, and the installed deckdump find it
# sound.
#
# usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION PROGRAM...
# A PROGRAM written "name?" may lack its man page while man/name.1 is not
# written; an empty PROGRAM (an optional one not built here) is skipped.
set -euo pipefail

build=$1
source=$2
version=$3
shift 3
programs=()  # the programs to find in bin
paged=()     # the programs whose man page must be installed
for p in "$@"; do
    [[ -n $p ]] || continue
    programs+=("${p%\?}")
    if [[ $p != *\? || -f $source/man/${p%\?}.1 ]]; then
        paged+=("${p%\?}")
    else
        echo "NOTE: man/${p%\?}.1 is not written yet; ${p%\?} is checked without a man page"
    fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/install_test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The files a tree must hold, relative to its prefix, sorted.
expected_files() {
    for p in "${programs[@]}"; do echo "bin/$p"; done
    for p in "${paged[@]}"; do echo "share/man/man1/$p.1"; done
    echo "share/helpkit/guide.dck"
    echo "share/helpkit/guide.txt"
    echo "share/emacs/site-lisp/cardsrc-mode.el"
    local part
    for part in autoload ftdetect ftplugin syntax; do echo "share/vim/vimfiles/$part/cardsrc.vim"; done
}

check_file_list() {
    local prefix=$1 what=$2
    if ! diff <(expected_files | LC_ALL=C sort) \
              <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) \
              >"$scratch/list.diff"; then
        fail "$what: the installed files differ from the expected ones (< expected, > installed):"
        cat "$scratch/list.diff"
    fi
    for p in "${programs[@]}"; do
        [[ -x $prefix/bin/$p ]] || fail "$what: bin/$p is not executable"
    done
}

# groff must format each page without a word on standard error; man -l must
# show its sections; every option that `PROGRAM --help` lists must be in the
# page (a program whose --help does not end with status 0 has no list yet).
check_man_pages() {
    local prefix=$1 what=$2 p page out
    for p in "${paged[@]}"; do
        page=$prefix/share/man/man1/$p.1
        [[ -f $page ]] || continue  # reported by the file list
        if ! out=$(groff -man -ww -z "$page" 2>&1) || [[ -n $out ]]; then
            fail "$what: groff -man -ww -z $p.1:"
            echo "$out"
        fi
        out=$(MANWIDTH=80 man -l "$page" 2>&1) || fail "$what: man -l $p.1 failed: $out"
        for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES; do
            grep -qx "$section" <<<"$out" || fail "$what: man -l $p.1 shows no $section section"
        done
        grep -Eq "^ +$p +- " <<<"$out" || fail "$what: the NAME line of $p.1 does not name $p"
        local help
        if help=$(cd "$scratch" && "$prefix/bin/$p" --help </dev/null 2>/dev/null); then
            local option
            while read -r option; do
                grep -qF -- "$option" <<<"$out" || fail "$what: $p --help lists $option, $p.1 does not"
            done < <(grep -oE '(^|[[:space:][])--?[a-z][a-z0-9-]*' <<<"$help" | sed 's/^[[:space:][]*//' | sort -u)
        fi
    done
}

# The installed programs, run by their bare names from the tree's bin on the
# PATH, as an installed kit is used.
check_programs() {
    local prefix=$1 what=$2 work=$scratch/run-$2 out status
    mkdir -p "$work"
    status=0
    out=$(cd "$work" && PATH="$prefix/bin:$PATH" mkdeck "$prefix/share/helpkit/guide.txt" </dev/null 2>&1) || status=$?
    if [[ $status -ne 0 ]] || ! grep -qx "Warnings       : 0" <<<"$out" ||
       ! grep -qx "Errors         : 0" <<<"$out" || [[ $(tail -n 1 <<<"$out") != "Compilation complete" ]]; then
        fail "$what: mkdeck on the installed guide (status $status):"
        echo "$out"
    fi
    cmp "$work/guide.dck" "$prefix/share/helpkit/guide.dck" ||
        fail "$what: the guide compiled by the installed mkdeck differs from the installed guide.dck"

    status=0
    out=$(cd "$prefix/share/helpkit" && PATH="$prefix/bin:$PATH" deckdump --check guide.dck 2>&1) || status=$?
    [[ $status -eq 0 && $out == "guide.dck: sound" ]] ||
        fail "$what: deckdump --check on the installed guide.dck (status $status): $out"

    # The editor files as installed: Vim finds the filetype of the guide
    # through the tree's vimfiles, Emacs loads the mode from its site-lisp.
    status=0
    out=$(vim -N -u NONE -i NONE -es --cmd "set rtp^=$prefix/share/vim/vimfiles" --cmd "filetype plugin on" \
          -c 'if &filetype !=# "cardsrc" || &makeprg !~# "^mkdeck --gnu-messages" | cquit | endif' -c 'qa!' \
          "$prefix/share/helpkit/guide.txt" </dev/null 2>&1) || status=$?
    [[ $status -eq 0 ]] || fail "$what: Vim with the installed vimfiles does not take guide.txt as a card source: $out"
    status=0
    out=$(emacs -Q --batch -L "$prefix/share/emacs/site-lisp" -l cardsrc-mode \
          --eval "(progn (find-file \"$prefix/share/helpkit/guide.txt\") (unless (eq major-mode 'cardsrc-mode) (kill-emacs 1)))" \
          </dev/null 2>&1) || status=$?
    [[ $status -eq 0 ]] || fail "$what: Emacs with the installed site-lisp does not take guide.txt as a card source: $out"

    # Every program's --version prints the one version of the kit; deckdump's
    # must answer, the others' once they have the option (status 0).
    local p
    for p in "${programs[@]}"; do
        status=0
        out=$(cd "$work" && "$prefix/bin/$p" --version </dev/null 2>&1) || status=$?
        if [[ $p == deckdump || $status -eq 0 ]]; then
            [[ $status -eq 0 && $out == "$p (helpkit) $version" ]] ||
                fail "$what: $p --version (status $status): $out"
        fi
    done
}

check_tree() {
    check_file_list "$1" "$2"
    check_man_pages "$1" "$2"
    check_programs "$1" "$2"
}

echo "== cmake --install into a scratch prefix"
if cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1; then
    check_tree "$scratch/prefix" install
else
    fail "cmake --install:"
    cat "$scratch/install.log"
fi

echo "== cpack -G DEB into a scratch directory, dpkg -x into a scratch root"
if (cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package") \
        >"$scratch/cpack.log" 2>&1; then
    debs=("$scratch"/package/*.deb)
    if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
        fail "cpack made ${#debs[@]} packages: ${debs[*]}"
    else
        deb=${debs[0]}
        [[ $(dpkg-deb -f "$deb" Package) == helpkit ]] || fail "package name: $(dpkg-deb -f "$deb" Package)"
        [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version: $(dpkg-deb -f "$deb" Version)"
        # dpkg-shlibdeps fills Depends with the shared libraries the programs load.
        depends=$(dpkg-deb -f "$deb" Depends)
        for lib in libc6 libncursesw6; do
            grep -q "$lib" <<<"$depends" || fail "package Depends lacks $lib: $depends"
        done
        dpkg -x "$deb" "$scratch/root"
        [[ $(cd "$scratch/root" && ls -A) == usr ]] || fail "the package holds more than /usr: $(ls -A "$scratch/root")"
        check_tree "$scratch/root/usr" package
    fi
else
    fail "cpack -G DEB:"
    cat "$scratch/cpack.log"
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures checks failed"
    exit 1
fi
echo "install tree and Debian package: all checks passed"
