/*
 * Holds an error code and its arguments in a private record that the constructor creates and the
 * destructor deletes with the exception.
 */
#include <tempora/exception.h>

namespace Tempora {

class ExceptionPrivate
{
public:
    Exception::ErrorCode code;
    QStringList arguments;
};

Exception::Exception(ErrorCode code, const QStringList &arguments)
    : d(new ExceptionPrivate { code, arguments })
{
}

Exception::~Exception()
{
    delete d;
}

Exception::ErrorCode Exception::code() const
{
    return d->code;
}

QStringList Exception::arguments() const
{
    return d->arguments;
}

} // namespace Tempora
