#include "ui/Unit1.h"

#include <QDesktopServices>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTextBlock>
#include <QUrl>

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "lookup/plate_query.h"
#include "lookup/plate_table.h"
#include "ui/Settings.h"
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

QString TableText() {
    QString text;
    for (const std::u16string_view line : varnolix::PlateTable) {
        if (!text.isEmpty()) {
            text.append(QLatin1Char('\n'));
        }
        text.append(QStringView(line.data(), static_cast<qsizetype>(line.size())));
    }
    return text;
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
    QStringList shown;
    for (const std::u16string_view line : query(varnolix::Lines(views))) {
        shown.append(QStringView(line.data(), static_cast<qsizetype>(line.size())).toString());
    }
    result.setPlainText(shown.join(QLatin1Char('\n')));
}

enum class QueryRow { None, Plate, Region };

// Which query Enter runs: the flagged one, and with both flagged the one of
// the row holding the focus (the plate row's when the focus is in neither).
QueryRow RowForEnter(bool plateFlag, bool regionFlag, QueryRow focusRow) {
    if (plateFlag && regionFlag) {
        return focusRow == QueryRow::Region ? QueryRow::Region : QueryRow::Plate;
    }
    if (plateFlag) {
        return QueryRow::Plate;
    }
    return regionFlag ? QueryRow::Region : QueryRow::None;
}

bool IsPlainEnter(const QKeyEvent& key) {
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    return enter && (key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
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
    panel->setAccessibleName(QStringLiteral("数据库版本"));
    panel->setObjectName(QStringLiteral("StatusBar1Panel"));
    ui->StatusBar1->addWidget(panel, 1);

    ui->Memo_Data->setPlainText(TableText());
    ui->Label1->setText(varnolix::settings::MakerAddress.toString());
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

    ui->Button1->setFocus(Qt::OtherFocusReason);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    SoftId = QStringLiteral("Varnolix");
    SoftTitle = QStringLiteral("Varnolix");
    setWindowTitle(SoftTitle + ui->Edit_SoftVer->text());
    ui->PageControl1->setTabText(ui->PageControl1->indexOf(ui->TabSheet1), SoftTitle);
    ui->StatusBar1->findChild<QLabel*>(QStringLiteral("StatusBar1Panel"))
        ->setText(QStringLiteral("当前数据库版本:%1 %2")
                      .arg(ui->Memo_Data->document()->blockCount())
                      .arg(ui->Edit_SoftVer->text()));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && IsPlainEnter(*static_cast<QKeyEvent*>(event))) {
        // A push button with the focus answers Enter itself, as Space does.
        if (auto* button = qobject_cast<QPushButton*>(watched)) {
            button->click();
            return true;
        }
        QueryRow focusRow = QueryRow::None;
        if (watched == ui->ComboBox1 || watched == ui->Edit1) {
            focusRow = QueryRow::Plate;
        } else if (watched == ui->Edit2) {
            focusRow = QueryRow::Region;
        }
        const QueryRow row = RowForEnter(ui->Button3->isDefault(), ui->Button4->isDefault(), focusRow);
        QPushButton* button = row == QueryRow::Plate ? ui->Button3 : row == QueryRow::Region ? ui->Button4 : nullptr;
        // A default button on the page that is not showing answers nothing.
        if (button != nullptr && button->isVisible() && button->isEnabled()) {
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
    const QString address = varnolix::settings::UpdateAddress.toString() + SoftId + ui->Edit_SoftVer->text();
    QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

void TForm1::Button3Click() {
    const QString province = ui->ComboBox1->currentText();
    const QString letter = ui->Edit1->text();
    ShowQuery(*ui->Memo_Data, *ui->Memo_show,
              [&](varnolix::Lines lines) { return varnolix::QueryByPlate(ViewOf(province), ViewOf(letter), lines); });
}

void TForm1::Button4Click() {
    const QString region = ui->Edit2->text();
    ShowQuery(*ui->Memo_Data, *ui->Memo_show,
              [&](varnolix::Lines lines) { return varnolix::QueryByRegion(ViewOf(region), lines); });
}

void TForm1::Edit1Change() {
    ui->Button3->setDefault(true);
}

// Emptying an input counts as a change of its text even when it was empty
// already, so its query button is flagged either way.
void TForm1::Edit1DblClick() {
    ui->Edit1->clear();
    Edit1Change();
}

void TForm1::Edit2Change() {
    ui->Button4->setDefault(true);
}

void TForm1::Edit2DblClick() {
    ui->Edit2->clear();
    Edit2Change();
}
