#include "tab1_condition_diagram/tab1_form.h"

#include "tab1_condition_diagram/tab1_job.h"
#include "tab1_condition_diagram/tab1_sheet.h"
#include "widgets/resources_manager.h"

#include <QMainWindow>

namespace vm::tab1 {

namespace {
// Ties a form object to its host window: deleted with the window's children. The form
// object only holds pointers, so the order against the widgets does not matter.
class FormKeeper : public QObject {
public:
    explicit FormKeeper(QObject *parent) : QObject(parent) {}
    Tab1Form form;
};
}  // namespace

Tab1Form::Tab1Form()
    : job(job_texts(), job_controls(*this), conditiondiagram_path),
      sheet_memo(std::make_unique<SheetMemo>())
{
    PicManager::init_resources();
}

Tab1Form::~Tab1Form() = default;

Tab1Form *Tab1Form::setup_on(QMainWindow *window)
{
    auto *keeper = new FormKeeper(window);
    keeper->form.setupUi(window);
    return &keeper->form;
}

}  // namespace vm::tab1
