// The text form of the parameters stored with a custom property.

#include "model/customproperties_p.h"

namespace Tempora {

namespace {

// Goes through the value once, so a caret it writes is not encoded again. A double quote in the
// value becomes ^', which leaves the enclosing pair as the only double quotes in the result;
// readParameter() relies on this to find the end. For example a;b"c is written as "a;b^'c".
QString encodedValue(const QString &value)
{
    QString encoded;
    encoded.reserve(value.size());
    bool needsQuotes = false;
    for (const QChar character : value) {
        switch (character.unicode()) {
        case '^':
            encoded += QLatin1String("^^");
            break;
        case '"':
            encoded += QLatin1String("^'");
            break;
        case '\n':
            encoded += QLatin1String("^n");
            break;
        case ';':
        case ':':
        case ',':
            needsQuotes = true;
            encoded += character;
            break;
        default:
            encoded += character;
        }
    }
    return needsQuotes ? QLatin1Char('"') + encoded + QLatin1Char('"') : encoded;
}

QString decodedValue(const QString &value)
{
    QString decoded;
    decoded.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar character = value.at(i);
        // At the last character this is a null QChar, so a lone trailing ^ matches no escape and
        // is kept, as is an unknown pair such as ^x.
        const QChar next = i + 1 < value.size() ? value.at(i + 1) : QChar();
        if (character == QLatin1Char('^')
            && (next == QLatin1Char('^') || next == QLatin1Char('\'') || next == QLatin1Char('n'))) {
            decoded += next == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                : next == QLatin1Char('\'')     ? QChar(QLatin1Char('"'))
                                                : next;
            // Skips the second half of the pair; otherwise the second caret of ^^n would be looked
            // at again and start a line feed.
            ++i;
        } else {
            decoded += character;
        }
    }
    return decoded;
}

// Reads one parameter from position; position ends after its ";" (or at
// the end of the text).
bool readParameter(const QString &text, int &position, CustomPropertyParameter &parameter)
{
    const int start = position;
    const int size = text.size();
    int equals = -1;
    int valueStart = -1;
    int valueEnd = -1;
    bool quoted = false;
    // In X="a;b"junk;Y=1 the value starts at 3, the semicolon at 4 is inside quotes and passed
    // over, the quote at 6 ends the value, and the semicolon at 11 ends the parameter. The value
    // is a;b.
    for (; position < size; ++position) {
        const QChar character = text.at(position);
        if (quoted) {
            if (character == QLatin1Char('"')) {
                quoted = false;
                if (valueEnd < 0) {
                    valueEnd = position;
                }
            }
        } else if (character == QLatin1Char('"')) {
            quoted = true;
            if (equals >= 0 && position == equals + 1) {
                valueStart = position + 1;
            }
        } else if (character == QLatin1Char(';')) {
            break;
        } else if (character == QLatin1Char('=') && equals < 0) {
            // Later equals signs belong to the value: N=a=b has the name N and the value a=b.
            equals = position;
        }
    }
    const int end = position;
    // Steps over the semicolon, or one past the end of the text. It also runs for a rejected part,
    // so each call advances and the loop in customPropertyParametersFromText() ends.
    ++position;
    if (equals <= start) {
        return false;
    }
    if (valueStart < 0) {
        valueStart = equals + 1;
        valueEnd = end;
    } else if (valueEnd < 0) {
        valueEnd = end;
    }
    parameter.first = text.mid(start, equals - start).trimmed().toUtf8();
    parameter.second = decodedValue(text.mid(valueStart, valueEnd - valueStart));
    return !parameter.first.isEmpty();
}

} // namespace

QString customPropertyParameterText(const QVector<CustomPropertyParameter> &parameters)
{
    QString text;
    for (const CustomPropertyParameter &parameter : parameters) {
        if (!text.isEmpty()) {
            text += QLatin1Char(';');
        }
        text += QString::fromUtf8(parameter.first) + QLatin1Char('=') + encodedValue(parameter.second);
    }
    return text;
}

QVector<CustomPropertyParameter> customPropertyParametersFromText(const QString &text)
{
    QVector<CustomPropertyParameter> parameters;
    int position = 0;
    while (position < text.size()) {
        CustomPropertyParameter parameter;
        if (readParameter(text, position, parameter)) {
            parameters.append(parameter);
        }
    }
    return parameters;
}

} // namespace Tempora
