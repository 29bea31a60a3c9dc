#include <tempora/person.h>

#include <algorithm>

// Parsing of full-name texts in the manner of mail addresses: "Name
// <address>", "address (comment)" or a bare address. The text is split at the
// first at-sign outside quotes and parentheses; the part before it is walked
// backwards and the part after it forwards.

namespace Tempora {

namespace {

constexpr QChar Quote = QLatin1Char('"');
constexpr QChar Backslash = QLatin1Char('\\');
constexpr QChar Space = QLatin1Char(' ');

// The first at-sign outside quotes and at parenthesis depth 0, or -1.
int splitPoint(const QString &text)
{
    int depth = 0;
    bool inQuotes = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == Quote && depth == 0) {
            inQuotes = !inQuotes;
        } else if (c == QLatin1Char('@') && depth == 0 && !inQuotes) {
            return i;
        }
    }
    return -1;
}

// Name before the first "<", address after it without one final ">".
Person splitAtAngleBracket(const QString &text)
{
    const int open = text.indexOf(QLatin1Char('<'));
    if (open < 0) {
        return Person(text.simplified(), QString());
    }
    QString address = text.mid(open + 1);
    if (address.endsWith(QLatin1Char('>'))) {
        address.chop(1);
    }
    return Person(text.left(open).simplified(), address.simplified());
}

// Walks from before the at-sign to the start. Both parts are collected in
// reverse order and turned round at the end.
void parseBackwards(const QString &text, int split, QString &name, QString &address)
{
    bool inComment = false;
    bool inQuotes = false;
    bool nameStarted = false;
    for (int i = split - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (inComment) {
            if (c == QLatin1Char('(')) {
                inComment = false;
                if (!name.isEmpty()) {
                    name.append(Space);
                }
            } else {
                name.append(c);
            }
        } else if (inQuotes) {
            if (c == Quote) {
                inQuotes = false;
            } else if (c != Backslash) {
                name.append(c);
            }
        } else if (c == QLatin1Char(',')) {
            break;
        } else if (nameStarted) {
            if (c == Quote) {
                inQuotes = true;
            } else {
                name.append(c);
            }
        } else if (c == QLatin1Char(')')) {
            if (!name.isEmpty()) {
                name.append(Space);
            }
            inComment = true;
        } else if (c == QLatin1Char('<')) {
            nameStarted = true;
        } else if (c != Space) {
            address.append(c);
        }
    }
    std::reverse(name.begin(), name.end());
    std::reverse(address.begin(), address.end());
}

// Walks from after the at-sign to the end, appending to both parts.
void parseForwards(const QString &text, int split, QString &name, QString &address)
{
    int commentDepth = 0;
    bool inQuotes = false;
    bool addressEnded = false;
    for (int i = split + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (commentDepth > 0) {
            if (c == QLatin1Char(')')) {
                if (--commentDepth == 0) {
                    if (!name.isEmpty()) {
                        name.append(Space);
                    }
                } else {
                    name.append(c);
                }
            } else {
                name.append(c);
                if (c == QLatin1Char('(')) {
                    ++commentDepth;
                }
            }
        } else if (inQuotes) {
            if (c == Quote) {
                inQuotes = false;
            } else if (c != Backslash) {
                name.append(c);
            }
        } else if (c == QLatin1Char(',')) {
            break;
        } else if (addressEnded) {
            if (c == Quote) {
                inQuotes = true;
            } else {
                name.append(c);
            }
        } else if (c == QLatin1Char('(')) {
            if (!name.isEmpty()) {
                name.append(Space);
            }
            commentDepth = 1;
        } else if (c == QLatin1Char('>')) {
            addressEnded = true;
        } else if (c != Space) {
            address.append(c);
        }
    }
}

} // namespace

Person Person::fromFullName(const QString &fullName)
{
    const int split = splitPoint(fullName);
    if (split <= 0) {
        return splitAtAngleBracket(fullName);
    }

    QString name;
    QString address;
    parseBackwards(fullName, split, name, address);
    name = name.simplified();
    address = address.simplified();
    if (address.isEmpty()) {
        return Person(name, address);
    }
    address.append(QLatin1Char('@'));
    if (split < fullName.size() - 1) {
        parseForwards(fullName, split, name, address);
    }
    return Person(name.simplified(), address.simplified());
}

} // namespace Tempora
