// A help plugin that needs a function no program has: loading it must fail with the
// reason, never run into the missing function.
#include "widgets/help_hook.h"

#include <QObject>

void vm_function_no_program_has();

class BrokenHelpPlugin : public QObject, public vm::help::Plugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VELMORA_HELP_PLUGIN_IID)
    Q_INTERFACES(vm::help::Plugin)

public:
    vm::help::Opener opener() override
    {
        return [](const vm::help::Request &, QPointer<QWidget> &) { vm_function_no_program_has(); };
    }
};

#include "broken_help_plugin.moc"
