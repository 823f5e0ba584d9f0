#pragma once
// The agreement wizard shown on a start without recorded consent: the licence agreement
// and the privacy policy, each to be agreed to before going on.
#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace vm::shell {

class WizardPage : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void()>;
    WizardPage(const QString &title, const QString &text, const QString &agree_text,
               Callback next_callback = {}, Callback back_callback = {}, QWidget *parent = nullptr);

    void next();
    void back();
    void update_next_button_state();
    void set_next_button_text(const QString &text);

    Callback next_callback;
    Callback back_callback;
    QRadioButton *agree_radio = nullptr;
    QPushButton *next_button = nullptr;  // only on a page with a next callback
    QPushButton *back_button = nullptr;  // only on a page with a back callback
};

class FirstRunWizard : public QWidget {
    Q_OBJECT
public:
    FirstRunWizard(const QString &eula_text, const QString &privacy_text,
                   std::function<void()> accepted_callback);

    void create_pages(const QString &eula_text, const QString &privacy_text);
    void show_page(int index);
    void accept_agreements();
    // Writes "accepted" to "LICENSE//agreement_accepted.txt"; a failure is only logged.
    static void save_agreement_status();

    static inline const QString marker_path = QStringLiteral("LICENSE//agreement_accepted.txt");

    std::function<void()> accepted_callback;
    QVBoxLayout *wizard_layout = nullptr;
    WizardPage *page_eula = nullptr;
    WizardPage *page_privacy = nullptr;
    QList<WizardPage *> pages;
};

}  // namespace vm::shell
