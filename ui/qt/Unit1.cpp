#include "ui/qt/Unit1.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTextBlock>
#include <QUrl>

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/rules/Settings.h"
#include "ui/rules/window_rules.h"
#include "ui_Unit1.h"

QString SoftId;
QString SoftTitle;

namespace {

// The window's face, 宋体, then faces that look like it where it is not
// installed: the Windows names first, then the Ming faces of common Linux
// distributions. Naming them in the font itself, rather than as substitutes,
// spares a look-up of 宋体 that would load the desktop's default face.
QStringList SongFamilies() {
    QStringList families = {QStringLiteral("宋体")};
    for (const char* fallback : {"SimSun", "NSimSun", "AR PL UMing CN", "AR PL SungtiL GB", "Noto Serif CJK SC",
                                 "Source Han Serif SC", "Noto Sans CJK SC"}) {
        families.append(QString::fromLatin1(fallback));
    }
    return families;
}

void SetPixelSize(QWidget* widget, int pixels) {
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}

std::u16string_view ViewOf(const QString& text) {
    return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
}

QString ToQString(std::u16string_view text) {
    return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

// The lines of a multi-line edit, each whole and without its line break.
QStringList LinesOf(const QPlainTextEdit& memo) {
    QStringList lines;
    const QTextDocument* document = memo.document();
    lines.reserve(document->blockCount());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        lines.append(block.text());
    }
    return lines;
}

// Runs a query over the table as `Memo_Data` holds it and puts its answer
// in place of whatever `Memo_show` held.
template <typename Query>
void ShowQuery(const QPlainTextEdit& table, QPlainTextEdit& result, Query query) {
    const QStringList lines = LinesOf(table);
    std::vector<std::u16string_view> views;
    views.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& line : lines) {
        views.push_back(ViewOf(line));
    }
    result.setPlainText(ToQString(query(varnolix::Lines(views))));
}

bool IsModified(const QKeyEvent& key) {
    return (key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0;
}

varnolix::window::Key KeyOf(const QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return varnolix::window::Key::Enter;
        case Qt::Key_Escape:
            return varnolix::window::Key::Escape;
        default:
            return varnolix::window::Key::Other;
    }
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>()) {
    // Minimise and close only; set before the controls exist, since changing
    // the flags of a window re-creates it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The window's font, set before its controls exist so that none of them
    // is ever measured in another face: 宋体 (or a face like it) at 13 pixels.
    // Full hinting gives whole-pixel advances as 宋体 has on the desktop it
    // was drawn for, so the run of spaces in the region row's label is as
    // wide as the input and button that stand over it.
    QFont windowFont = font();
    windowFont.setFamilies(SongFamilies());
    windowFont.setPixelSize(13);
    windowFont.setHintingPreference(QFont::PreferFullHinting);
    setFont(windowFont);
    ui->setupUi(this);

    // The form file cannot express pixel sizes: 19 for the query rows, 16 for
    // the result list.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{ui->Label2, ui->Label3, ui->ComboBox1, ui->Edit1, ui->Edit2}) {
        SetPixelSize(widget, 19);
    }
    SetPixelSize(ui->Memo_show, 16);

    // The status line is one panel that spans the whole bar. It is drawn in
    // the window's face too: a second CJK face would cost start-up time and
    // memory for one line of text.
    auto* panel = new QLabel(ui->StatusBar1);
    panel->setFont(ui->StatusBar1->font());
    // A screen reader announces the line itself; the description says what it is.
    panel->setAccessibleDescription(QStringLiteral("数据库版本与软件版本"));
    panel->setObjectName(QStringLiteral("StatusBar1Panel"));
    ui->StatusBar1->addWidget(panel, 1);

    // The form file holds neither the province list nor the version: both
    // come from the rules, the version from the build.
    for (const std::u16string_view item : varnolix::window::ProvinceItems) {
        ui->ComboBox1->addItem(ToQString(item));
    }
    ui->ComboBox1->setCurrentIndex(0);
    ui->Edit_SoftVer->setText(ToQString(varnolix::window::SoftVersion));
    ui->Memo_Data->setPlainText(ToQString(varnolix::window::TableText(u"\n")));
    ui->Label1->setText(ToQString(varnolix::settings::MakerAddress));
    // The address may be longer than the label's box, and has no spaces to
    // wrap at: grow the box about its centre to hold it on one line.
    const QFontMetrics makerMetrics = ui->Label1->fontMetrics();
    const int labelWidth =
        std::min(std::max(ui->Label1->width(), makerMetrics.horizontalAdvance(ui->Label1->text()) + 2), width());
    const int labelLeft = std::clamp(ui->Label1->geometry().center().x() - labelWidth / 2, 0, width() - labelWidth);
    ui->Label1->setGeometry(labelLeft, ui->Label1->y(), labelWidth,
                            std::max(ui->Label1->height(), makerMetrics.height()));

    setFixedSize(506, 347);
    if (const QScreen* screen = this->screen()) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
    }

    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(ui->Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
    connect(ui->Edit2, &QLineEdit::textChanged, this, &TForm1::Edit2Change);
    for (QWidget* control :
         std::initializer_list<QWidget*>{ui->ComboBox1, ui->Edit1, ui->Edit2, ui->PageControl1->tabBar(), ui->Button1,
                                         ui->Button2, ui->Button3, ui->Button4}) {
        control->installEventFilter(this);
    }

    // The page tabs take their place in the chain; the form file cannot name
    // them. The page control itself would be a second stop for the same tabs
    // (its policy passes on to the tabs, so theirs is set after it).
    ui->PageControl1->setFocusPolicy(Qt::NoFocus);
    ui->PageControl1->tabBar()->setFocusPolicy(Qt::TabFocus);
    const std::initializer_list<QWidget*> tabOrder = {ui->Button1,   ui->Button2, ui->PageControl1->tabBar(),
                                                      ui->ComboBox1, ui->Button3, ui->Edit1,
                                                      ui->Edit2,     ui->Button4, ui->Memo_show};
    for (auto it = tabOrder.begin(); std::next(it) != tabOrder.end(); ++it) {
        setTabOrder(*it, *std::next(it));
    }

    // Ctrl+Tab and Ctrl+Page Down turn to the next page, with Shift or Page
    // Up to the one before, wherever the focus is in the window (the page
    // control answers them only from its own pages).
    const std::pair<QKeySequence, int> turns[] = {{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
                                                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                                  {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                                  {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}};
    for (const auto& [keys, step] : turns) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, step = step] {
            const int pages = ui->PageControl1->count();
            SelectPage((ui->PageControl1->currentIndex() + step + pages) % pages);
        });
    }

    connect(qApp, &QApplication::focusChanged, this, &TForm1::UpdateDefaultButton);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &TForm1::UpdateDefaultButton);

    ui->Button1->setFocus(Qt::OtherFocusReason);
    FormCreate();
}

TForm1::~TForm1() {
    // The controls are let go after this; their focus moving away then
    // must not reach a window that is half gone.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(ui->PageControl1, nullptr, this, nullptr);
}

void TForm1::FormCreate() {
    SoftId = ToQString(varnolix::window::SoftIdValue);
    SoftTitle = ToQString(varnolix::window::SoftTitleValue);
    const QString version = ui->Edit_SoftVer->text();
    setWindowTitle(ToQString(varnolix::window::WindowCaption(ViewOf(SoftTitle), ViewOf(version))));
    ui->PageControl1->setTabText(ui->PageControl1->indexOf(ui->TabSheet1), SoftTitle);
    ui->StatusBar1->findChild<QLabel*>(QStringLiteral("StatusBar1Panel"))
        ->setText(ToQString(varnolix::window::StatusText(
            static_cast<std::size_t>(ui->Memo_Data->document()->blockCount()), ViewOf(version))));
}

QPushButton* TForm1::ButtonFor(varnolix::window::Key key, bool modified, QObject* focus) const {
    using varnolix::window::Focus;
    using varnolix::window::KeyAnswer;
    auto* focusedButton = qobject_cast<QPushButton*>(focus);
    Focus where = Focus::Elsewhere;
    if (focusedButton != nullptr) {
        where = Focus::PushButton;
    } else if (focus == ui->ComboBox1 || focus == ui->ComboBox1->lineEdit() || focus == ui->Edit1) {
        where = Focus::PlateRow;
    } else if (focus == ui->Edit2) {
        where = Focus::RegionRow;
    } else if (focus == ui->Memo_show) {
        where = Focus::ResultList;
    }
    QPushButton* button = nullptr;
    switch (defaultButtons.Answer(key, modified, where)) {
        case KeyAnswer::PressFocusedButton:
            button = focusedButton;
            break;
        case KeyAnswer::RunPlateQuery:
            button = ui->Button3;
            break;
        case KeyAnswer::RunRegionQuery:
            button = ui->Button4;
            break;
        case KeyAnswer::Usual:
        case KeyAnswer::ControlKeeps:
            break;
    }
    // A default button on the page that is not showing answers nothing.
    return button != nullptr && button->isVisible() && button->isEnabled() ? button : nullptr;
}

void TForm1::UpdateDefaultButton() {
    // The button drawn as the default is the one Enter presses from where
    // the focus is, and none where Enter presses nothing.
    const QPushButton* target = ButtonFor(varnolix::window::Key::Enter, false, QApplication::focusWidget());
    for (QPushButton* button : {ui->Button1, ui->Button2, ui->Button3, ui->Button4}) {
        button->setDefault(button == target);
    }
}

void TForm1::SelectPage(int page) {
    // A page turned away with the focus on it leaves the focus with the
    // page buttons, as a click on them would.
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && ui->PageControl1->currentWidget()->isAncestorOf(focus)) {
        ui->PageControl1->tabBar()->setFocus(Qt::TabFocusReason);
    }
    ui->PageControl1->setCurrentIndex(page);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (watched == ui->PageControl1->tabBar() && (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down)) {
            // Up and down turn the pages as left and right do, not past
            // either end.
            const int page = ui->PageControl1->currentIndex() + (key.key() == Qt::Key_Up ? -1 : 1);
            if (page >= 0 && page < ui->PageControl1->count()) {
                SelectPage(page);
            }
            return true;
        }
        if (QPushButton* button = ButtonFor(KeyOf(key), IsModified(key), watched)) {
            button->click();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == ui->Edit1) {
            Edit1DblClick();
            return true;
        }
        if (watched == ui->Edit2) {
            Edit2DblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::Button1Click() {
    close();
}

void TForm1::Button2Click() {
    // Built from constants only, and handed to the desktop without a shell.
    const QString address =
        ToQString(varnolix::window::UpdatePageAddress(ViewOf(SoftId), ViewOf(ui->Edit_SoftVer->text())));
    QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

void TForm1::Button3Click() {
    const QString province = ui->ComboBox1->currentText();
    const QString letter = ui->Edit1->text();
    ShowQuery(*ui->Memo_Data, *ui->Memo_show, [&](varnolix::Lines lines) {
        return varnolix::window::PlateQueryText(ViewOf(province), ViewOf(letter), lines, u"\n");
    });
}

void TForm1::Button4Click() {
    const QString region = ui->Edit2->text();
    ShowQuery(*ui->Memo_Data, *ui->Memo_show,
              [&](varnolix::Lines lines) { return varnolix::window::RegionQueryText(ViewOf(region), lines, u"\n"); });
}

void TForm1::Edit1Change() {
    defaultButtons.Changed(varnolix::window::Input::Letter);
    UpdateDefaultButton();
}

void TForm1::Edit1DblClick() {
    ui->Edit1->clear();
    defaultButtons.DoubleClicked(varnolix::window::Input::Letter);
    UpdateDefaultButton();
}

void TForm1::Edit2Change() {
    defaultButtons.Changed(varnolix::window::Input::Place);
    UpdateDefaultButton();
}

void TForm1::Edit2DblClick() {
    ui->Edit2->clear();
    defaultButtons.DoubleClicked(varnolix::window::Input::Place);
    UpdateDefaultButton();
}
