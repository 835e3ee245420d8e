#!/usr/bin/env bash
# Fails when code reaches up a layer (base <- data <- core <- ui) or keeps SQL outside the data layer.
# The build already refuses an upward include (each layer's include root holds only its own folder);
# this names the offending line before a long build, and it is the only check on SQL.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
upward() {  # folder, then the layers it must not include
  local folder=$1
  shift
  for layer in "$@"; do
    if git grep --untracked -n "#include \"$layer/" -- "$folder" >&2; then
      echo "check-layers: $folder includes $layer/ (a layer above it)" >&2
      status=1
    fi
  done
}
upward app/base data core ui
upward app/data core ui
upward app/core ui
sql='\b(SELECT|INSERT INTO|UPDATE [a-z_]+ SET|DELETE FROM|CREATE (TABLE|INDEX))\b'
if git grep --untracked -nE "$sql" -- app/core app/ui cli >&2; then
  echo "check-layers: SQL outside app/data" >&2
  status=1
fi
exit $status
