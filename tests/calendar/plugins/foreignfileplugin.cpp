// A Qt plugin of some other interface, lying in a calendar plugin directory
// for tst_calendarplugin_files. Loading the library runs its static
// initialiser, which leaves a mark in the process environment; the lookup
// must never load it.
#include <QObject>
#include <QtPlugin>

#include <cstdlib>

namespace {

struct LoadMark
{
    LoadMark() { setenv("TEMPORA_FOREIGN_PLUGIN_LOADED", "1", 1); }
};

const LoadMark loadMark;

} // namespace

class ForeignFilePlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.example.SomethingElse")
};

#include "foreignfileplugin.moc"
