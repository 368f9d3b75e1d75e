#!/bin/sh
# brenfold-cli as help2man reads it: the program named by BRENFOLD_CLI, with "usage:" spelt
# "Usage:" and the exit statuses as a section of their own, the two forms help2man knows.
#   BRENFOLD_CLI=build/brenfold-cli help2man packaging/man/cli_help.sh
set -eu
text=$("$BRENFOLD_CLI" "$@")
printf '%s\n' "$text" | sed -e 's/^usage: /Usage: /' -e 's/^Exit status: */*Exit status*\n/'
