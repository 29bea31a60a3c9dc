#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds and runs a small host
# with nothing but what pkg-config says of the installed tempora.pc, as a host
# built with qmake or meson would.
#   bash scripts/check_pkgconfig.sh BUILD_DIR
# Run by CTest as the test pkgconfig_file.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
pc=$(find "$prefix" -name tempora.pc)
if [ -z "$pc" ]; then
    echo "check_pkgconfig: no tempora.pc installed" >&2
    exit 1
fi
export PKG_CONFIG_PATH=$(dirname "$pc")
flags=$(pkg-config --cflags --libs tempora)

cat > "$prefix/host.cpp" <<'CPP'
#include <tempora/filestorage.h>
#include <tempora/memorycalendar.h>

int main()
{
    auto calendar = QSharedPointer<Tempora::MemoryCalendar>::create(QTimeZone::utc());
    auto event = QSharedPointer<Tempora::Event>::create();
    event->setDtStart(QDateTime(QDate(2027, 1, 3), QTime(9, 0), Qt::UTC));
    calendar->addEvent(event);
    Tempora::FileStorage storage(calendar, QString());
    return calendar->events().size() == 1 && !storage.save() ? 0 : 1;
}
CPP
# shellcheck disable=SC2086
"${CXX:-c++}" -std=c++17 -fPIC "$prefix/host.cpp" -o "$prefix/host" $flags
libdir=$(pkg-config --variable=libdir tempora)
LD_LIBRARY_PATH="$libdir" "$prefix/host"
