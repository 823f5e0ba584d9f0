#pragma once
// A combo box builds its popup list (a frame with a list view and its scroll arrows) on its
// first font change, and lays the list out again on every later one. The forms give their
// combo boxes fonts of their own while they are set up, so every combo box of a form builds
// a popup that nobody has opened yet: about a millisecond each, the largest part of setting
// up tab 1. While a guard of this kind lives, such a font change reaches a combo box that is
// not polished and has no popup yet without building one. Nothing changes on the screen: the
// popup is built when the list first opens and then inherits the combo box's font, since Qt
// propagates fonts to a combo box's popup window.
#include <QObject>

namespace vm {

class DeferredComboPopups : public QObject {
public:
    DeferredComboPopups();
    ~DeferredComboPopups() override;
    DeferredComboPopups(const DeferredComboPopups &) = delete;
    DeferredComboPopups &operator=(const DeferredComboPopups &) = delete;

    // Font changes that reached a combo box this way.
    int deferred() const { return m_deferred; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_deferred = 0;
};

}  // namespace vm
