/*
 * Walks the user through two agreement pages in one window and records consent after the second.
 * The pages know nothing of each other: the callbacks given to them switch pages, and the last one
 * saves the marker, runs the caller's callback and closes the window. Both pages live as long as
 * the wizard, so a choice made on one survives going back and forth.
 */
#include "shell/first_run_wizard.h"

#include "core/guard.h"
#include "core/logging.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vm::shell {

namespace {
// A button's handler inside its boundary (vm::guarded): a failure ends this call only and is
// logged; the wizard stays open.
template <class F> auto guarded_slot(F handler)
{
    // The handler is copied into the returned closure, so it outlives the constructor call that
    // connects it.
    return [handler] {
        vm::guarded(handler, [](const QString &why) {
            log::Logger::get(QStringLiteral("module"))
                .error(QStringLiteral("首次运行向导：界面操作出错: ") + why);
        });
    };
}
}  // namespace

WizardPage::WizardPage(const QString &title, const QString &text, const QString &agree_text,
                       Callback next_cb, Callback back_cb, QWidget *parent)
    : QWidget(parent), next_callback(std::move(next_cb)), back_callback(std::move(back_cb))
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(15);
    layout->setContentsMargins(20, 20, 20, 20);

    auto *title_label = new QLabel(title);
    title_label->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));
    layout->addWidget(title_label);

    auto *text_edit = new QTextEdit;
    text_edit->setReadOnly(true);
    // setText() detects the format itself: a text that looks like HTML is shown as rich text.
    text_edit->setText(text);
    text_edit->setStyleSheet(QStringLiteral("font-size: 10pt;"));
    layout->addWidget(text_edit, 1);

    agree_radio = new QRadioButton(agree_text);
    connect(agree_radio, &QRadioButton::toggled, this,
            guarded_slot([this] { update_next_button_state(); }));
    layout->addWidget(agree_radio);

    auto *buttons = new QHBoxLayout;
    // Without a callback the button is not made and its pointer stays null, which the methods
    // below test for.
    if (back_callback) {
        back_button = new QPushButton(QStringLiteral("上一步"));
        connect(back_button, &QPushButton::clicked, this, guarded_slot([this] { back(); }));
        buttons->addWidget(back_button);
    }
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding));
    if (next_callback) {
        next_button = new QPushButton(QStringLiteral("下一步"));
        // Matches the unchecked radio button; the toggled handler above enables it later.
        next_button->setEnabled(false);
        connect(next_button, &QPushButton::clicked, this, guarded_slot([this] { next(); }));
        buttons->addWidget(next_button);
    }
    layout->addLayout(buttons);
}

void WizardPage::next()
{
    // Checked again because next() is public and can be called without going through the button.
    if (next_callback && agree_radio->isChecked())
        next_callback();
}

void WizardPage::back()
{
    if (back_callback)
        back_callback();
}

void WizardPage::update_next_button_state()
{
    if (next_button)
        next_button->setEnabled(agree_radio->isChecked());
}

void WizardPage::set_next_button_text(const QString &text)
{
    if (next_button)
        next_button->setText(text);
}

FirstRunWizard::FirstRunWizard(const QString &eula_text, const QString &privacy_text,
                               std::function<void()> callback)
    : QWidget(nullptr), accepted_callback(std::move(callback))
{
    setWindowTitle(QStringLiteral("欢迎使用 Velmora"));
    setFixedSize(700, 500);
    wizard_layout = new QVBoxLayout(this);
    // show_page() picks from the list that create_pages() fills, so the pages must exist first.
    create_pages(eula_text, privacy_text);
    show_page(0);
}

void FirstRunWizard::create_pages(const QString &eula_text, const QString &privacy_text)
{
    // Parented to the wizard at once (hidden until shown), so a page never shown is not lost.
    page_eula = new WizardPage(
        QStringLiteral("最终用户许可协议 (EULA)"), eula_text,
        QStringLiteral("我已阅读并同意《Velmora最终用户许可协议》"), [this] { show_page(1); }, {},
        this);
    page_privacy = new WizardPage(
        QStringLiteral("隐私政策"), privacy_text,
        QStringLiteral("我已阅读并同意《Velmora隐私政策》"), [this] { accept_agreements(); },
        [this] { show_page(0); }, this);
    // A child not hidden explicitly would appear together with the wizard, even outside the
    // layout.
    page_eula->hide();
    page_privacy->hide();
    pages = {page_eula, page_privacy};
}

void FirstRunWizard::show_page(int index)
{
    if (index < 0 || index >= pages.size())
        return;
    // takeAt() hands over the layout item, not the widget: deleting the item leaves the page alive
    // as the wizard's child, ready to be shown again.
    while (QLayoutItem *item = wizard_layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->hide();
        delete item;
    }
    WizardPage *page = pages[index];
    wizard_layout->addWidget(page);
    page->show();
    // With two pages, index 1 is the last and gets the final label; page 0 keeps its own.
    if (index == pages.size() - 1)
        page->set_next_button_text(QStringLiteral("开始使用"));
}

void FirstRunWizard::accept_agreements()
{
    // A failed save does not stop the flow: the callback still runs and the window closes.
    save_agreement_status();
    if (accepted_callback)
        accepted_callback();
    close();
}

void FirstRunWizard::save_agreement_status()
{
    // The relative path resolves against the working directory. "accepted" is 8 bytes, so another
    // count means a failed or short write; flush() is tested too because write() may only have
    // filled the buffer.
    QFile f(marker_path);
    // Truncate; never create the folder.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write("accepted") != 8 ||
        !f.flush()) {
        log::Logger::get(QStringLiteral("module"))
            .error(QStringLiteral("无法保存同意状态: ") + f.errorString());
        return;
    }
    f.close();
}

}  // namespace vm::shell
