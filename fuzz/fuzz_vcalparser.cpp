// The vCalendar parser on arbitrary bytes, through its memory, stream and
// file entry points: every tree it returns is walked and freed, and the
// string table is left empty.

#include "formats/vcal/parser/strtab_p.h"
#include "formats/vcal/parser/vcalcontext_p.h"
#include "formats/vcal/parser/vcalparser_p.h"
#include "formats/vcal/parser/vobject_p.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

using namespace Tempora;

namespace {

void ignoreError(const char *message)
{
    (void)message;
}

// Visits every node below node, reading its name and value.
std::size_t walk(const VObject *node)
{
    std::size_t visited = 0;
    VObjectIterator iterator;
    vobj_iter_init(&iterator, node);
    while (vobj_iter_more(&iterator)) {
        const VObject *property = vobj_iter_next(&iterator);
        visited += vobj_name(property)[0] != '\0';
        if (char *narrow = vobj_narrow(vobj_wide_value(property))) {
            visited += narrow[0] != '\0';
            vobj_free_string(narrow);
        }
        visited += walk(property);
    }
    return visited;
}

void consume(VObject *list)
{
    for (const VObject *object = list; object; object = object->next) {
        walk(object);
    }
    vobj_free_list(list);
}

const std::string &scratchFile()
{
    static const std::string path = "/tmp/fuzz_vcalparser_" + std::to_string(getpid()) + ".vcs";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    VCalContext context;
    VCalContextScope scope(context);
    vcal_set_error_handler(ignoreError);
    const char *bytes = reinterpret_cast<const char *>(data);

    consume(vcal_parse_memory(bytes, size));

    // The same bytes from a stream, read from a position after a prefix.
    if (std::FILE *stream = std::tmpfile()) {
        std::fwrite("x", 1, 1, stream);
        std::fwrite(bytes, 1, size, stream);
        std::fseek(stream, 1, SEEK_SET);
        consume(vcal_parse_stream(stream));
        std::fclose(stream);
    }

    // And from a file, now and then (it costs a file system round trip).
    if (size > 0 && data[0] % 8 == 0) {
        if (std::FILE *file = std::fopen(scratchFile().c_str(), "wb")) {
            std::fwrite(bytes, 1, size, file);
            std::fclose(file);
            consume(vcal_parse_file_name(scratchFile().c_str()));
            std::remove(scratchFile().c_str());
        }
    }

    // Every tree is freed: no name may be left in the table.
    for (const char *name : { "VCALENDAR", "VEVENT", "VTODO", "VCARD", "DATASIZE", "Grouping" }) {
        if (strtab_count(name) != 0) {
            std::abort();
        }
    }
    return 0;
}
