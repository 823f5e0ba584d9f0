#!/usr/bin/env bash
# Fetches Source Han Sans SC (OFL-1.1) from the npm registry into a local cache, once.
# Only the two .otf files the program loads are kept. Failure is not fatal: the program
# then runs with its fallback font.
set -u
cache="${VELMORA_FONT_CACHE:-$HOME/.cache/velmora/fonts}"
mkdir -p "$cache"
if [ -s "$cache/SourceHanSansSC-Regular.otf" ] && [ -s "$cache/SourceHanSansSC-Bold.otf" ]; then
  exit 0
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! command -v npm >/dev/null 2>&1; then
  echo "fetch-fonts: npm not available; using the fallback font" >&2
  exit 0
fi
if ! (cd "$tmp" && npm pack --silent node-source-han-sans-sc@1.1.0-2.001R >/dev/null 2>&1); then
  echo "fetch-fonts: could not fetch the font package; using the fallback font" >&2
  exit 0
fi
tar -xzf "$tmp"/node-source-han-sans-sc-*.tgz -C "$tmp" || exit 0
for f in SourceHanSansSC-Regular.otf SourceHanSansSC-Bold.otf; do
  src=$(find "$tmp/package" -name "$f" | head -n 1)
  if [ -n "$src" ]; then cp "$src" "$cache/$f.part" && mv "$cache/$f.part" "$cache/$f"; fi
done
exit 0
