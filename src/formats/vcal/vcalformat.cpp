#include <tempora/exception.h>
#include <tempora/vcalformat.h>

#include "formats/vcal/parser/vcalcontext_p.h"
#include "formats/vcal/parser/vcalparser_p.h"
#include "formats/vcal/parser/vobject_p.h"
#include "formats/vcal/vcalformat_p.h"
#include "time/logging_p.h"

#include <QFile>

namespace Tempora {

namespace {

void vcalLoadErrorHandler(const char *message)
{
    qCWarning(logCategory) << "Error parsing vCalendar file:" << message;
}

} // namespace

VCalFormat::VCalFormat()
    : CalFormat(new VCalFormatPrivate)
{
}

VCalFormat::~VCalFormat() = default;

VCalFormatPrivate *VCalFormat::d_func()
{
    return static_cast<VCalFormatPrivate *>(d_ptr);
}

const VCalFormatPrivate *VCalFormat::d_func() const
{
    return static_cast<const VCalFormatPrivate *>(d_ptr);
}

bool VCalFormat::load(const QSharedPointer<Calendar> &calendar, const QString &fileName)
{
    d_func()->calendar = calendar;
    clearException();
    // Each import parses in a context of its own, which frees its names when
    // it ends.
    VCalContext context;
    VCalContextScope scope(context);
    vcal_set_error_handler(vcalLoadErrorHandler);
    VObject *vcal = vcal_parse_file_name(QFile::encodeName(fileName).constData());
    vcal_set_error_handler(nullptr);
    if (!vcal) {
        setException(new Exception(Exception::UnknownFormat));
        return false;
    }
    populateAndFree(vcal, false);
    return true;
}

bool VCalFormat::fromRawString(
    const QSharedPointer<Calendar> &calendar, const QByteArray &string, bool deleted, const QString &notebook)
{
    Q_UNUSED(notebook);
    d_func()->calendar = calendar;
    if (string.isEmpty()) {
        return false;
    }
    VCalContext context;
    VCalContextScope scope(context);
    VObject *vcal = vcal_parse_memory(string.constData(), std::size_t(string.size()));
    if (!vcal) {
        return false;
    }
    populateAndFree(vcal, deleted);
    return true;
}

bool VCalFormat::fromString(
    const QSharedPointer<Calendar> &calendar, const QString &string, bool deleted, const QString &notebook)
{
    return fromRawString(calendar, string.toUtf8(), deleted, notebook);
}

bool VCalFormat::save(const QSharedPointer<Calendar> &calendar, const QString &fileName)
{
    Q_UNUSED(calendar);
    Q_UNUSED(fileName);
    qCWarning(logCategory) << "Saving VCAL is not supported";
    return false;
}

QString VCalFormat::toString(const QSharedPointer<Calendar> &calendar, const QString &notebook, bool deleted)
{
    Q_UNUSED(calendar);
    Q_UNUSED(notebook);
    Q_UNUSED(deleted);
    qCWarning(logCategory) << "Exporting into VCAL is not supported";
    return QString();
}

void VCalFormat::virtual_hook(int id, void *data)
{
    Q_UNUSED(id);
    Q_UNUSED(data);
}

} // namespace Tempora
