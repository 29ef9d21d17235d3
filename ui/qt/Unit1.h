// The main window: the plate and place query rows, the result list, the
// exit and update buttons, the About page and the status line. Like every
// widget, for the GUI thread only.
#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>
#include <memory>

#include "ui/rules/window_rules.h"

namespace Ui {
class TForm1;
}

// The program's identifier in the update address, and its title. Both are
// set when the window is created.
extern QString SoftId;
extern QString SoftTitle;

class TForm1 : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

protected:
    // Enter as in a dialog (a focused button answers it, elsewhere the flagged
    // query button does), and the double click that empties an input.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Edit1Change();
    void Edit1DblClick();
    void Edit2Change();
    void Edit2DblClick();

    // Returns the button `key` presses with the focus on `focus`, or nullptr
    // for none; `modified` is true when Shift, Ctrl or Alt is held.
    [[nodiscard]] QPushButton* ButtonFor(varnolix::window::Key key, bool modified, QObject* focus) const;
    void UpdateDefaultButton();
    // Turns to page `page` as a click on its button does.
    void SelectPage(int page);

    std::unique_ptr<Ui::TForm1> ui;
    // The query buttons' default flags; the buttons are drawn from them.
    varnolix::window::DefaultButtons defaultButtons;
};
