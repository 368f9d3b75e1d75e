#!/usr/bin/env bash
# Checks the Windows packages; run by CTest in the Windows pass (scripts/windows-tests.sh),
# whose Wine prefix and wineserver it uses.
#   windows_package_test.sh zip ZIP VERSION          the zip's files: names, stripped static
#                                                   PE32+ programs, CR LF texts; unpacked, runs
#   windows_package_test.sh setup SETUP VERSION STAGE ICON  silent install into the prefix,
#                                                   the icon, the files, shortcuts and
#                                                   uninstall entry, an
#                                                   index made by the installed brenfold-cli,
#                                                   silent uninstall leaving nothing behind,
#                                                   not even the folders the install made
set -euo pipefail
mode=$1 package=$(realpath "$2") version=$3
fail() { echo "windows_package_test: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
programs=(brenfold.exe brenfold-legacy.exe brenfold-cli.exe)
texts=(README.txt LICENSE.txt)
objdump=x86_64-w64-mingw32-objdump

# What a 64-bit static program for users is: PE32+ for x86-64, no debug sections, no
# symbols, only DLLs that come with Windows.
check_program() {  # check_program PATH SUBSYSTEM
  local exe=$1 subsystem=$2 name headers
  name=$(basename "$exe")
  # Whole outputs first: grep -q would end a pipe early, and pipefail count it a failure.
  headers=$("$objdump" -f -h -p -t "$exe")
  grep -q 'file format pei-x86-64' <<<"$headers" || fail "$name is not PE32+ x86-64"
  if grep -q ' \.debug' <<<"$headers"; then fail "$name has debug sections"; fi
  grep -q '^no symbols' <<<"$headers" || fail "$name has a symbol table"
  grep -q "^Subsystem.*($subsystem)" <<<"$headers" || fail "$name is not a $subsystem program"
  local dll
  for dll in $(sed -n 's/^\tDLL Name: //p' <<<"$headers"); do
    case ${dll,,} in
      kernel32.dll | user32.dll | gdi32.dll | shell32.dll | comctl32.dll | comdlg32.dll | \
        advapi32.dll | ole32.dll | msvcrt.dll) ;;
      *) fail "$name needs $dll, which Windows does not bring" ;;
    esac
  done
}

check_texts() {  # check_texts FOLDER
  local text
  for text in "${texts[@]}"; do
    [ -s "$1/$text" ] || fail "$text is empty"
    if grep -q $'[^\r]$\|^$' "$1/$text"; then fail "$text has lines without CR LF"; fi
  done
  # The users' README: the programs, how to install and uninstall, no developers' set-up.
  local section
  for section in 'The programs' Install Uninstall; do
    grep -q "^## $section"$'\r$' "$1/README.txt" || fail "README.txt has no $section section"
  done
  grep -qF "brenfold $version for Windows" "$1/README.txt" || fail "README.txt names no $version"
  if grep -qE 'apt |test\.sh|Debian' "$1/README.txt"; then
    fail "README.txt holds the developers' set-up"
  fi
  grep -qF "brenfold $version" "$1/LICENSE.txt" || fail "LICENSE.txt names no version $version"
  grep -qF 'proprietary software of Leafwick Works' "$1/LICENSE.txt" ||
    fail "LICENSE.txt lacks the licence"
}

check_zip() {
  local top=brenfold-$version-win64 expected members
  expected=$(printf "$top/%s\n" "${programs[@]}" "${texts[@]}" | sort)
  members=$(unzip -Z1 "$package" | sed '/\/$/d' | sort)  # folders aside
  [ "$members" = "$expected" ] ||
    fail "the zip holds $(tr '\n' ' ' <<<"$members"), not $(tr '\n' ' ' <<<"$expected")"
  unzip -tq "$package" >/dev/null || fail "the zip does not test sound"
  unzip -q "$package" -d "$work"
  check_program "$work/$top/brenfold.exe" "Windows GUI"
  check_program "$work/$top/brenfold-legacy.exe" "Windows GUI"
  check_program "$work/$top/brenfold-cli.exe" "Windows CUI"
  check_texts "$work/$top"
  # README.txt names every option the program knows: those of its usage line and help.
  local help option
  help=$(wine "$work/$top/brenfold-cli.exe" --help | tr -d '\r')
  for option in $(grep -oE '\[--?[a-z0-9]+' <<<"$help" | tr -d '[') \
    $(sed -n 's/^  \(-[^ ,]*\)\(, \(-[^ ]*\)\)\{0,1\}.*/\1 \3/p' <<<"$help"); do
    grep -qF -- "$option" "$work/$top/README.txt" || fail "README.txt does not name $option"
  done
  local said
  said=$(wine "$work/$top/brenfold-cli.exe" --version | tr -d '\r')
  [ "$said" = "brenfold-cli $version" ] || fail "the unpacked brenfold-cli.exe --version: $said"
}

# The prefix's own answers, without the CR of Windows line ends.
win() { wine "$@" | tr -d '\r'; }
folder_of() { winepath -u "$(win cmd /c echo "%$1%")"; }
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\brenfold'

# Whether the program icon's picture (the .ico less its 22-byte header) is in a program.
hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }
has_icon() { [[ $(hex "$1") == *"$(tail -c +23 "$icon" | od -An -tx1 -v | tr -d ' \n')"* ]]; }

check_setup() {
  local stage=$1
  [[ $("$objdump" -f "$package") == *'file format pei-x86-64'* ]] ||
    fail "the installer is not a 64-bit program"
  has_icon "$package" || fail "the installer does not show the program icon"
  # One install at a time in the prefix, which test runs of other checkouts may share.
  exec 9>"$WINEPREFIX/brenfold-setup-test.lock"
  flock -w 300 9 || fail "another install test holds $WINEPREFIX"
  # Globals: the clean-up at exit needs them.
  local_app_data=$(folder_of LOCALAPPDATA)
  programs_menu="$(folder_of APPDATA)/Microsoft/Windows/Start Menu/Programs"
  install_dir="$local_app_data/Programs/brenfold"
  install_win=$(winepath -w "$install_dir")
  # A run stopped half way leaves its install behind: the next one starts without it.
  clean() {
    rm -rf "$install_dir" "$programs_menu/brenfold.lnk" "$programs_menu/brenfold-legacy.lnk"
    wine reg delete "$key" /f >/dev/null 2>&1 || true
  }
  clean
  trap 'clean; rm -rf "$work"' EXIT

  # %LOCALAPPDATA%\Programs, if the install makes it, goes with the uninstall.
  local programs_there=false
  [ -d "$local_app_data/Programs" ] && programs_there=true
  wine "$package" /S || fail "the silent install ended with status $?"
  local file
  for file in "${programs[@]}"; do
    cmp -s "$stage/$file" "$install_dir/$file" || fail "$file is not installed as packaged"
  done
  for file in "${texts[@]}"; do
    cmp -s "$stage/$file" "$install_dir/$file" || fail "$file is not installed"
  done
  [ -f "$install_dir/uninstall.exe" ] || fail "no uninstall.exe"
  has_icon "$install_dir/uninstall.exe" || fail "the uninstaller does not show the program icon"
  # A shortcut holds its target's path.
  local program
  for program in brenfold brenfold-legacy; do
    [ -f "$programs_menu/$program.lnk" ] || fail "no Start-menu entry $program"
    grep -qixF "$install_win\\$program.exe" <<<"$(strings -a "$programs_menu/$program.lnk")" ||
      fail "the Start-menu entry $program does not start $install_win\\$program.exe"
  done

  # The uninstall entry, value by value: NAME<TAB>TYPE<TAB>DATA.
  win reg query "$key" | sed -n 's/^    \([^ ]*\)    \(REG_[A-Z_]*\)    \(.*\)$/\1\t\2\t\3/p' \
    >"$work/entry"
  value() { awk -F '\t' -v name="$1" '$1 == name { print $2 " " $3 }' "$work/entry"; }
  local uninstaller="\"$install_win\\uninstall.exe\"" name expected
  while IFS='|' read -r name expected; do
    [ "$(value "$name")" = "$expected" ] ||
      fail "uninstall entry $name is \"$(value "$name")\", not \"$expected\""
  done <<EOT
DisplayName|REG_SZ brenfold
DisplayVersion|REG_SZ $version
Publisher|REG_SZ Leafwick Works
DisplayIcon|REG_SZ $install_win\\brenfold.exe,0
InstallLocation|REG_SZ $install_win
UninstallString|REG_SZ $uninstaller
QuietUninstallString|REG_SZ $uninstaller /S
NoModify|REG_DWORD 0x1
NoRepair|REG_DWORD 0x1
EOT
  # The size in KiB of what was installed, within a rounding of each file.
  local size installed
  size=$(value EstimatedSize | sed -n 's/^REG_DWORD 0x\([0-9a-fA-F]*\)$/\1/p')
  [ -n "$size" ] || fail "uninstall entry EstimatedSize is \"$(value EstimatedSize)\""
  installed=$(du -k --apparent-size -s "$install_dir" | cut -f1)
  if ((16#$size < installed - 8 || 16#$size > installed + 8)); then
    fail "EstimatedSize is $((16#$size)) KiB, the install $installed KiB"
  fi
  grep -qxF 'brenfold|||brenfold' <<<"$(win uninstaller --list)" ||
    fail "the prefix's list of programs lacks brenfold"

  # The installed brenfold-cli.exe indexes a small tree.
  mkdir -p "$work/tree/sub" "$work/out"
  printf 'first line\r\nsecond line\r\n' >"$work/tree/a.txt"
  printf '<p>b</p>' >"$work/tree/sub/b.htm"
  echo other >"$work/tree/c.doc"
  win "$install_win\\brenfold-cli.exe" "$(winepath -w "$work/tree")" "$(winepath -w "$work/out")" \
    >"$work/found" || fail "the installed brenfold-cli.exe ended with status $?"
  [ "$(cat "$work/found")" = $'\\sub\\b.htm\n\\a.txt' ] ||
    fail "the installed brenfold-cli.exe found: $(cat "$work/found")"
  grep -qF '<a href="..\tree\sub\b.htm"> b.htm </a> -- size = 8Byte' "$work/out/mstext.htm" &&
    grep -qF '<a href="..\tree\a.txt"> a.txt </a> -- size = 25Byte' "$work/out/mstext.htm" &&
    grep -qF 'first line<br>second line<br>' "$work/out/mstext.htm" ||
    fail "the installed brenfold-cli.exe wrote: $(cat "$work/out/mstext.htm")"

  uninstall "$install_dir"
  [ ! -e "$install_dir" ] || fail "the uninstall left $(ls -A "$install_dir" | tr '\n' ' ')"
  if [ "$programs_there" = false ] && [ -e "$local_app_data/Programs" ]; then
    fail "the uninstall left $local_app_data/Programs, which the install made"
  fi
  for program in brenfold brenfold-legacy; do
    [ ! -e "$programs_menu/$program.lnk" ] || fail "the uninstall left the entry $program"
  done
  if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstall left $key"; fi
  if grep -q '^brenfold|' <<<"$(win uninstaller --list)"; then fail "brenfold is still listed"; fi

  # Into a folder of one's own (/D=, last and unquoted), two levels above which the install
  # makes: the uninstall removes them all, after an update into the same folder too, but a
  # folder that holds a file of the user's.
  local own=$work/own/made/deeper/brenfold kept installs i
  mkdir "$work/own"
  for kept in false true; do
    installs=1
    [ "$kept" = true ] || installs=2
    for ((i = 0; i < installs; ++i)); do
      wine "$package" /S "/D=$(winepath -w "$own")" ||
        fail "the install into $own ended with status $?"
    done
    [ -f "$own/brenfold.exe" ] || fail "/D= did not install into $own"
    [ "$kept" = false ] || echo mine >"$work/own/made/mine.txt"
    uninstall "$own"
    if [ "$kept" = false ]; then
      [ ! -e "$work/own/made" ] || fail "the uninstall left $(find "$work/own/made" | tr '\n' ' ')"
    else
      [ -f "$work/own/made/mine.txt" ] && [ ! -e "$work/own/made/deeper" ] ||
        fail "the uninstall did not keep the user's file alone: $(find "$work/own" | tr '\n' ' ')"
    fi
    [ -d "$work/own" ] || fail "the uninstall removed $work/own, which was there before"
  done
}

# An NSIS uninstaller copies itself to %TEMP%, starts the copy and returns at once; the copy
# is told where the install is by _?= (last, unquoted). Made here, that copy runs while wine
# waits for it.
uninstall() {  # uninstall INSTALL_DIR
  local folder
  folder=$(winepath -w "$1")
  [[ $folder != *' '* ]] || fail "the install folder $folder holds a space"
  cp "$1/uninstall.exe" "$work/uninstall.exe"
  wine "$work/uninstall.exe" /S "_?=$folder" || fail "the silent uninstall ended with status $?"
  rm -f "$work/uninstall.exe"
}

case $mode in
  zip) check_zip ;;
  setup)
    if [ -z "${WINEPREFIX:-}" ]; then
      echo "windows_package_test: no WINEPREFIX (scripts/windows-tests.sh sets it): skipped"
      exit 77
    fi
    icon=$(realpath "$5")
    check_setup "$(realpath "$4")"
    ;;
  *) fail "unknown mode $mode" ;;
esac
