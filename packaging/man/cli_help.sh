#!/bin/sh
# brenfold-cli as help2man reads it: the program named by BRENFOLD_CLI, with "usage:" spelt
# "Usage:", the exit statuses as a section of their own, and each option's description on
# the lines below it, indented by 20 (help2man takes an option whose description follows
# on the next line only from that indent, and one followed by a single space for no option
# at all), so that every option reads as one paragraph, as in the help.
#   BRENFOLD_CLI=build/brenfold-cli help2man packaging/man/cli_help.sh
set -eu
text=$("$BRENFOLD_CLI" "$@")
printf '%s\n' "$text" | sed -e 's/^usage: /Usage: /' -e 's/^Exit status: */*Exit status*\n/' |
  awk '
    { line[NR] = $0 }
    END {
      # The descriptions column: the indent of the first line indented past the options.
      for (i = 1; i <= NR; i++) {
        if (match(line[i], /^ +[^ -]/) && RLENGTH > 3) { column = RLENGTH - 1; break }
      }
      blank = sprintf("%" column "s", "")
      for (i = 1; i <= NR; i++) {
        l = line[i]
        if (column && l ~ /^  -/ && substr(l, column, 1) == " " && substr(l, column + 1, 1) ~ /[^ ]/) {
          option = substr(l, 1, column)
          sub(/ +$/, "", option)
          print option
          print sprintf("%20s", "") substr(l, column + 1)
        } else if (column && substr(l, 1, column) == blank && substr(l, column + 1, 1) ~ /[^ ]/) {
          print sprintf("%20s", "") substr(l, column + 1)
        } else {
          print l
        }
      }
    }'
