#include "formats/vcal/parser/strtab_p.h"
#include "formats/vcal/parser/vcalcontext_p.h"
#include "formats/vcal/parser/vobject_p.h"

namespace Tempora {

namespace {

// The names the successive values of a structured property go to.
const char *const audioAlarmFields[] = { "RUNTIME", "SNOOZETIME", "REPEATCOUNT", "AUDIOCONTENT", nullptr };
// Position alone decides the field: the third value goes to "STREET", the fourth to "L".
// Reordering the names would send values to other fields, and the closing null is what stops
// vobj_next_field.
const char *const addressFields[] = { "BOX", "EXT ADD", "STREET", "L", "R", "PC", "C", nullptr };
// The alarm lists agree in their first three names and differ from the fourth on.
const char *const displayAlarmFields[] = { "RUNTIME", "SNOOZETIME", "REPEATCOUNT", "DISPLAYSTRING", nullptr };
const char *const mailAlarmFields[] = { "RUNTIME", "SNOOZETIME", "REPEATCOUNT", "EMAIL", "NOTE", nullptr };
const char *const nameFields[] = { "F", "G", "ADDN", "NPRE", "NSUF", nullptr };
// Holds five values; for a sixth, vobj_current_field gives null.
const char *const organizationFields[] = { "ORGNAME", "OUN", "OUN2", "OUN3", "OUN4", nullptr };
const char *const procedureAlarmFields[] = { "RUNTIME", "SNOOZETIME", "REPEATCOUNT", "PROCEDURENAME", nullptr };

// One row of the table; the defaults let a plain name be written alone.
struct PropertyName
{
    const char *name;
    // Returned in place of the name when set, so "QP" and "QUOTED-PRINTABLE" reach callers under
    // one spelling.
    const char *alias = nullptr;
    // Null for a property whose value is not split into fields.
    const char *const *fields = nullptr;
};

// The known names with their canonical spellings, searched in this order;
// "GEO", "NOTE" and "ROLE" stand twice and the first row always wins.
const PropertyName propertyNames[] = {
    { "7BIT" },
    { "8BIT" },
    { "AALARM", nullptr, audioAlarmFields },
    { "ADDN" },
    { "ADR", nullptr, addressFields },
    { "AGENT" },
    { "AIFF" },
    { "AOL" },
    { "APPLELINK" },
    { "ATTACH" },
    { "ATTENDEE" },
    { "ATTMAIL" },
    { "AUDIOCONTENT" },
    { "AVI" },
    { "BASE64" },
    { "BBS" },
    { "BDAY" },
    { "BMP" },
    { "BODY" },
    { "ROLE" },
    { "VCALENDAR" },
    { "CAP" },
    { "VCARD" },
    { "CAR" },
    { "CATEGORIES" },
    { "CELL" },
    { "CGM" },
    { "CS" },
    { "CID", "CONTENT-ID" },
    { "CIS" },
    { "L" },
    { "CLASS" },
    { "NOTE" },
    { "COMPLETED" },
    { "CONTENT-ID" },
    { "C" },
    { "DALARM", nullptr, displayAlarmFields },
    { "DATASIZE" },
    { "DAYLIGHT" },
    { "DCREATED" },
    { "LABEL" },
    { "DESCRIPTION" },
    { "DIB" },
    { "DISPLAYSTRING" },
    { "DOM" },
    { "DTEND" },
    { "DTSTART" },
    { "DUE" },
    { "EMAIL" },
    { "ENCODING" },
    { "END" },
    { "VEVENT" },
    { "EWORLD" },
    { "EXNUM" },
    { "EXDATE" },
    { "EXPECT" },
    { "EXT ADD" },
    { "F" },
    { "FAX" },
    { "FN" },
    { "GEO" },
    { "GEO" },
    { "GIF" },
    { "G" },
    { "Grouping" },
    { "HOME" },
    { "IBMMail" },
    { "INLINE" },
    { "INTL" },
    { "INTERNET" },
    { "ISDN" },
    { "JPEG" },
    { "LANG" },
    { "LAST-MODIFIED" },
    { "REV" },
    { "LOCATION" },
    { "LOGO" },
    { "MAILER" },
    { "MALARM", nullptr, mailAlarmFields },
    { "MCIMAIL" },
    { "MSG" },
    { "MET" },
    { "MODEM" },
    { "MPEG2" },
    { "MPEG" },
    { "MSN" },
    { "NPRE" },
    { "N", nullptr, nameFields },
    { "NSUF" },
    { "NOTE" },
    { "ORGNAME" },
    { "ORG", nullptr, organizationFields },
    { "OUN2" },
    { "OUN3" },
    { "OUN4" },
    { "OUN" },
    { "PAGER" },
    { "PALARM", nullptr, procedureAlarmFields },
    { "PARCEL" },
    { "PART" },
    { "PCM" },
    { "PDF" },
    { "PGP" },
    { "PHOTO" },
    { "PICT" },
    { "PMB" },
    { "BOX" },
    { "PC" },
    { "POSTAL" },
    { "POWERSHARE" },
    { "PREF" },
    { "PRIORITY" },
    { "PROCEDURENAME" },
    { "PRODID" },
    { "PRODIGY" },
    { "SOUND" },
    { "PS" },
    { "KEY" },
    { "QP", "QUOTED-PRINTABLE" },
    { "QTIME" },
    { "QUOTED-PRINTABLE" },
    { "RDATE" },
    { "R" },
    { "RELATED-TO" },
    { "REPEATCOUNT" },
    { "RESOURCES" },
    { "RNUM" },
    { "ROLE" },
    { "RRULE" },
    { "RSVP" },
    { "RUNTIME" },
    { "SEQUENCE" },
    { "SNOOZETIME" },
    { "START" },
    { "STATUS" },
    { "STREET" },
    { "SUBTYPE" },
    { "SUMMARY" },
    { "TEL" },
    { "TIFF" },
    { "TZ" },
    { "TITLE" },
    { "TLX" },
    { "VTODO" },
    { "TRANSP" },
    { "UID" },
    { "URL" },
    { "URLVAL" },
    { "VALUE" },
    { "VERSION" },
    { "VIDEO" },
    { "VOICE" },
    { "WAVE" },
    { "WMF" },
    { "WORK" },
    { "X400" },
    { "X509" },
    { "XRULE" },
};
// Adding or removing a row means changing this number as well, or the build stops.
static_assert(sizeof(propertyNames) / sizeof(propertyNames[0]) == 158, "the property table has 158 rows");

// The field list of the last property name looked up; null when it had none.
const char *const *&currentFields()
{
    return vcal_context().fields;
}

// Compares row by row from the top, so a name missing from the table costs a comparison with every
// row. The result points into the constant table and is never freed.
const PropertyName *findPropertyName(const char *name)
{
    for (const PropertyName &row : propertyNames) {
        if (strtab_equal(row.name, name)) {
            return &row;
        }
    }
    return nullptr;
}

const char *internedSpelling(const PropertyName *row, const char *name)
{
    // Unknown names are not refused: they are interned as they came, so extension properties keep
    // a name too.
    if (!row) {
        return strtab_intern(name);
    }
    return strtab_intern(row->alias ? row->alias : row->name);
}

} // namespace

const char *vobj_lookup_property(const char *name)
{
    const PropertyName *row = findPropertyName(name);
    currentFields() = row ? row->fields : nullptr;
    return internedSpelling(row, name);
}

const char *vobj_canonical_name(const char *name)
{
    return internedSpelling(findPropertyName(name), name);
}

const char *vobj_current_field()
{
    return currentFields() ? *currentFields() : nullptr;
}

void vobj_next_field()
{
    if (currentFields() && *currentFields()) {
        ++currentFields();
    }
}

} // namespace Tempora
