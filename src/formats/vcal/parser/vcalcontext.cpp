#include "formats/vcal/parser/vcalcontext_p.h"

#include <cstdlib>

namespace Tempora {

namespace {

thread_local VCalContext *scopedContext = nullptr;

} // namespace

VCalContext::~VCalContext()
{
    VCalContextScope scope(*this);
    vcal_lexer_end();
    std::free(stack.states);
    std::free(stack.values);
    strtab_clear();
}

VCalContext &vcal_context()
{
    if (scopedContext) {
        return *scopedContext;
    }
    static thread_local VCalContext threadContext;
    return threadContext;
}

VCalContextScope::VCalContextScope(VCalContext &context)
    : m_previous(scopedContext)
{
    scopedContext = &context;
}

VCalContextScope::~VCalContextScope()
{
    scopedContext = m_previous;
}

} // namespace Tempora
