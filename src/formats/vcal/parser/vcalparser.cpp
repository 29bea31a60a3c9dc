#include "formats/vcal/parser/vcalparser_p.h"

#include "formats/vcal/parser/vcalcontext_p.h"
#include "formats/vcal/parser/vcallexer_p.h"
#include "formats/vcal/parser/vobject_p.h"

#include <cstdlib>

namespace Tempora {

namespace {

// Messages are cut to fit this buffer, terminator included.
constexpr int MessageSize = 256;

VCalParserState &parser()
{
    return vcal_context().parser;
}

void resetObjects()
{
    parser().objectTop = -1;
    parser().currentObject = nullptr;
    parser().currentProperty = nullptr;
    parser().results = nullptr;
}

// The top-level object still being built, if any.
VObject *openTopLevelObject()
{
    for (int index = 0; index <= parser().objectTop; ++index) {
        if (parser().objects[index]) {
            return parser().objects[index];
        }
    }
    return parser().currentObject;
}

} // namespace

VObject *vcal_current_property()
{
    return parser().currentProperty;
}

void vcal_begin_property(char *name)
{
    vcal_pop_encoding_modes();
    parser().currentProperty = vobj_add_grouped_property(parser().currentObject, name);
    std::free(name);
}

void vcal_append_result(VObject *object)
{
    vobj_list_append(&parser().results, object);
    parser().currentObject = nullptr;
}

bool vcal_push_object(const char *name)
{
    if (parser().objectTop >= VCalObjectStackSize - 1) {
        return false;
    }
    VObject *object = parser().currentObject ? vobj_add_property(parser().currentObject, name) : vobj_create(name);
    if (!object) {
        return false;
    }
    parser().objects[++parser().objectTop] = parser().currentObject;
    parser().currentObject = object;
    return true;
}

VObject *vcal_pop_object()
{
    if (parser().objectTop < 0) {
        vcal_report_error("pop on empty Object Stack\n");
        return nullptr;
    }
    VObject *object = parser().currentObject;
    parser().currentObject = parser().objects[parser().objectTop--];
    return object;
}

void vcal_set_error_handler(VCalErrorHandler handler)
{
    parser().handler = handler;
}

void vcal_report_error(const char *message)
{
    if (parser().handler) {
        char text[MessageSize];
        std::snprintf(text, sizeof(text), "%s at line %d", message, vcal_line_number());
        parser().handler(text);
    }
}

VObject *vcal_parse_common()
{
    resetObjects();
    const bool accepted = vcal_parse() == 0;
    vcal_lexer_end();
    VObject *results = parser().results;
    if (!accepted) {
        vobj_free_list(results);
        vobj_free(openTopLevelObject());
        results = nullptr;
    }
    resetObjects();
    return results;
}

VObject *vcal_parse_memory(const char *data, std::size_t length)
{
    vcal_lexer_begin_memory(data, length);
    return vcal_parse_common();
}

VObject *vcal_parse_stream(std::FILE *stream)
{
    if (!stream) {
        return nullptr;
    }
    // A stream that cannot seek gives -1 here, and the rewind below is then left out.
    const long position = std::ftell(stream);
    vcal_lexer_begin_stream(stream);
    VObject *results = vcal_parse_common();
    if (!results && position >= 0) {
        std::fseek(stream, position, SEEK_SET);
    }
    return results;
}

VObject *vcal_parse_file_name(const char *path)
{
    std::FILE *file = path ? std::fopen(path, "r") : nullptr;
    if (!file) {
        if (parser().handler) {
            char text[MessageSize];
            std::snprintf(text, sizeof(text), "can't open file '%s' for reading\n", path ? path : "");
            parser().handler(text);
        }
        return nullptr;
    }
    VObject *results = vcal_parse_stream(file);
    std::fclose(file);
    return results;
}

} // namespace Tempora
