#!/usr/bin/env bash
# Fails when the shared library exports a symbol of a private class: only the
# public API belongs in its dynamic symbol table. Private classes (FooPrivate,
# declared in *_p.h) carry no export attribute; a class nested in an exported
# one (Foo::Private) inherits it, which is why none is nested.
#   bash scripts/check_exports.sh path/to/libTempora.so
# Run by CTest as the test exported_symbols.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 LIBRARY" >&2
    exit 2
fi
library=$1

symbols=$(nm -DC --defined-only "$library" | sed -E 's/^[0-9a-f]* +[A-Za-z] +//')
if [ -z "$symbols" ]; then
    echo "check_exports: no exported symbol in $library" >&2
    exit 1
fi

# A symbol of a private class: its qualified name (before any parameter list)
# has a scope ending in Private, or it is a class-level symbol of one (vtable,
# typeinfo).
private=$(printf '%s\n' "$symbols" | grep -E '^([^(]*Private::|(vtable|typeinfo|typeinfo name|VTT|construction vtable) for .*Private\b)' || true)
private=$(printf '%s\n' "$private" | sed '/^$/d')

if [ -n "$private" ]; then
    echo "check_exports: $library exports $(printf '%s\n' "$private" | wc -l) private symbols:" >&2
    printf '%s\n' "$private" | sort -u | head -n 40 >&2
    exit 1
fi
echo "check_exports: $(printf '%s\n' "$symbols" | wc -l) exported symbols, none private"
