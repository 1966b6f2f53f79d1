#include "macro/ui/TfrmOptions.h"

#include "browser/BrowserSettings.h"
#include "core/SecretStore.h"
#include "core/Settings.h"
#include "loadfile/LoadDocument.h"
#include "macro/ui/ColourPanel.h"
#include "ui/UserPrompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {
namespace {

const QString kTitle = QStringLiteral("Quorvane");

QCheckBox* AddCheck(QLayout* layout, const QString& caption, const QString& hint) {
    auto* box = new QCheckBox(caption);
    box->setToolTip(hint);
    layout->addWidget(box);
    return box;
}

// Two exclusive choices in a titled group.
QGroupBox* ChoiceGroup(QWidget* owner, const QString& title, QRadioButton*& first,
                       const QString& firstCaption, QRadioButton*& second,
                       const QString& secondCaption) {
    auto* group = new QGroupBox(title);
    auto* layout = new QVBoxLayout(group);
    first = new QRadioButton(firstCaption);
    second = new QRadioButton(secondCaption);
    auto* buttons = new QButtonGroup(owner);
    buttons->addButton(first);
    buttons->addButton(second);
    layout->addWidget(first);
    layout->addWidget(second);
    return group;
}

// The colour panels keep their colour as an RGB integer (red in the low byte).
QColor PanelColour(int rgb) {
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}
int RgbValue(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

// The option's integer travels unchanged, whatever bits it holds beyond the colour.
void SetPanel(ColourPanel* panel, int rgb) {
    panel->setProperty("rgb", rgb);
    panel->SetColour(PanelColour(rgb));
}
int PanelValue(const ColourPanel* panel) {
    return panel->property("rgb").toInt();
}

// Text boxes that hold upper-case text only.
void UpperCaseWhileTyping(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(cursor);
        }
    });
}

} // namespace

TfrmOptions::TfrmOptions(LoadDocument& load, SecretStore& secrets, UserPrompts& prompts,
                         QWidget* parent)
    : QDialog(parent), load_(load), secrets_(secrets), prompts_(prompts) {
    setWindowTitle(QStringLiteral("Options & Preferences"));
    setObjectName(QStringLiteral("frmOptions"));
    auto* pages = new QTabWidget;

    auto* display = new QWidget;
    auto* displayLayout = new QVBoxLayout(display);
    auto* fontForm = new QFormLayout;
    cmbFont_ = new QFontComboBox;
    cmbFont_->setObjectName(QStringLiteral("cmbFont"));
    cmbFont_->setToolTip(QStringLiteral("Font used in the spreadsheets and data entry areas"));
    txtFontSize_ = new QSpinBox;
    txtFontSize_->setObjectName(QStringLiteral("txtFontSize"));
    txtFontSize_->setRange(1, 99);
    txtFontSize_->setToolTip(QStringLiteral("Font size used in the spreadsheets"));
    fontForm->addRow(QStringLiteral("Font"), cmbFont_);
    fontForm->addRow(QStringLiteral("Font Size"), txtFontSize_);
    displayLayout->addLayout(fontForm);
    chkShowMsg_ = AddCheck(displayLayout, QStringLiteral("Show Toolbar && News Messages"),
                           QStringLiteral("Show messages on the toolbar"));
    chkTitleSize_ =
        AddCheck(displayLayout, QStringLiteral("Automatically Fit Columns to Title Widths"),
                 QStringLiteral("Fit a column to its title when the title is set"));
    chkShowDatePicker_ = AddCheck(displayLayout, QStringLiteral("Use Date Picker in Date Cells"),
                                  QStringLiteral("Edit date cells with a date picker"));
    chkShowFlash_ = AddCheck(displayLayout, QStringLiteral("Show Quorvane Flash Screen at Startup"),
                             QStringLiteral("Show the flash screen when Quorvane starts"));
    displayLayout->addStretch();
    pages->addTab(display, QStringLiteral("Display Options"));

    auto* macro = new QWidget;
    auto* macroLayout = new QVBoxLayout(macro);
    chkEnableMacro_ = AddCheck(macroLayout, QStringLiteral("Enable Macro Loads"),
                               QStringLiteral("Allow loads that send data and keystrokes"));
    chkProgressBar_ = AddCheck(macroLayout, QStringLiteral("Show Progress Bar"),
                               QStringLiteral("Show the progress window while loading"));
    chkHourGlass_ =
        AddCheck(macroLayout, QStringLiteral("Wait if Hourglass Cursor"),
                 QStringLiteral("Pause sending while the target window shows the hourglass"));
    chkAutoInsert_ =
        AddCheck(macroLayout, QStringLiteral("Auto Insert Commands"),
                 QStringLiteral("Fill an empty cell with its column's command when you click it"));
    chkAutoTab_ = AddCheck(macroLayout, QStringLiteral("TAB After Every Data Cell"),
                           QStringLiteral("Send a Tab after each data cell"));
    chkLegacyKeyMode_ = AddCheck(macroLayout, QStringLiteral("Legacy Keystroke Mode"),
                                 QStringLiteral("Send keystrokes the older way"));
    chkFocusGuard_ = AddCheck(
        macroLayout, QStringLiteral("Stop the load when another application takes the focus"),
        QStringLiteral("Stop before the next key when a window of another program is "
                       "active (a setting of yours, not of the load)"));
    chkFocusGuard_->setObjectName(QStringLiteral("chkFocusGuard"));
    chkRowLog_ = AddCheck(
        macroLayout, QStringLiteral("Write a row log beside the load file"),
        QStringLiteral("Add a line per row to NAME.rows.csv beside NAME.qvn: sent, stopped or "
                       "error, with the time (a setting of yours, not of the load)"));
    chkRowLog_->setObjectName(QStringLiteral("chkRowLog"));
    auto* colours = new QGroupBox(QStringLiteral("Cell Colours"));
    auto* coloursLayout = new QFormLayout(colours);
    const auto makePanel = [this, coloursLayout](const QString& caption, const QString& name) {
        auto* panel = new ColourPanel;
        panel->setObjectName(name);
        panel->setToolTip(QStringLiteral("Click to choose the colour of %1 cells").arg(caption));
        connect(panel, &ColourPanel::clicked, this, [this, panel] { ChooseColour(panel); });
        coloursLayout->addRow(caption, panel);
        return panel;
    };
    setDataColour_ = makePanel(QStringLiteral("Data"), QStringLiteral("setDataColour"));
    setCommandColour_ = makePanel(QStringLiteral("Commands"), QStringLiteral("setCommandColour"));
    setKeystrokeColour_ =
        makePanel(QStringLiteral("Keystrokes"), QStringLiteral("setKeystrokeColour"));
    macroLayout->addWidget(colours);
    auto* method =
        ChoiceGroup(this, QStringLiteral("Default Load Method"), rdoPaste_,
                    QStringLiteral("Copy && Paste"), rdoKeys_, QStringLiteral("Keystrokes"));
    method->setToolTip(QStringLiteral("How data cells are sent; a \\ prefix selects the other"));
    macroLayout->addWidget(method);
    auto* paste =
        ChoiceGroup(this, QStringLiteral("Paste Keys"), rdoCtrlV_, QStringLiteral("Ctrl + V"),
                    rdoShiftInsert_, QStringLiteral("Shift + Insert"));
    paste->setToolTip(QStringLiteral("Keys that paste in the target application"));
    macroLayout->addWidget(paste);
    auto* commentRow = new QHBoxLayout;
    txtCellComment_ = new QLineEdit;
    txtCellComment_->setObjectName(QStringLiteral("txtCellComment"));
    txtCellComment_->setToolTip(QStringLiteral("Cells beginning with this text are skipped"));
    commentRow->addWidget(new QLabel(QStringLiteral("Cell Comment Prefix:")));
    commentRow->addWidget(txtCellComment_);
    macroLayout->addLayout(commentRow);
    macroLayout->addStretch();
    pages->addTab(macro, QStringLiteral("Macro Loads"));

    auto* exchange = new QWidget;
    auto* exchangeLayout = new QVBoxLayout(exchange);
    chkAppsExport_ = AddCheck(exchangeLayout,
                              QStringLiteral("Quorvane is Oracle E-Business Suite Export Target"),
                              QStringLiteral("Open Oracle E-Business Suite exports in Quorvane"));
    // The desktop's file-type registration is written at every start; there is nothing to
    // switch here.
    chkAppsExport_->setEnabled(false);
    exchangeLayout->addWidget(ChoiceGroup(this, QStringLiteral("Excel Data Source"),
                                          rdoSelectedData_, QStringLiteral("Selected Data"),
                                          rdoAllData_, QStringLiteral("All Data")));
    exchangeLayout->addWidget(ChoiceGroup(this, QStringLiteral("Excel Import Action"),
                                          rdoImportOnly_, QStringLiteral("Import Data Only"),
                                          rdoImportStart_, QStringLiteral("Import && Start Load")));
    exchangeLayout->addStretch();
    pages->addTab(exchange, QStringLiteral("Export/Import"));

    auto* forms = new QWidget;
    auto* formsLayout = new QVBoxLayout(forms);
    chkExitApps_ = AddCheck(formsLayout, QStringLiteral("Exit Oracle E-Business Suite after load"),
                            QStringLiteral("Close Oracle E-Business Suite when the load ends"));
    auto* charSetForm = new QFormLayout;
    cmbCharSet_ = new QComboBox;
    cmbCharSet_->setObjectName(QStringLiteral("cmbCharSet"));
    cmbCharSet_->addItems(CharacterSetNames());
    cmbCharSet_->setToolTip(
        QStringLiteral("Character set used for the forms playback load file. Must be compatible "
                       "with the Oracle database character set."));
    charSetForm->addRow(QStringLiteral("Character Set"), cmbCharSet_);
    formsLayout->addLayout(charSetForm);
    auto* legacy = new QGroupBox(QStringLiteral("Legacy Options"));
    legacy->setToolTip(QStringLiteral("Only used for old versions of Oracle E-Business Suite or "
                                      "where Oracle Forms is launched directly"));
    auto* legacyForm = new QFormLayout(legacy);
    txtUserName_ = new QLineEdit;
    txtUserName_->setObjectName(QStringLiteral("txtUserName"));
    txtPassword_ = new QLineEdit;
    txtPassword_->setObjectName(QStringLiteral("txtPassword"));
    txtPassword_->setEchoMode(QLineEdit::Password);
    txtResponsibility_ = new QLineEdit;
    txtResponsibility_->setObjectName(QStringLiteral("txtResponsibility"));
    UpperCaseWhileTyping(txtUserName_);
    UpperCaseWhileTyping(txtPassword_);
    legacyForm->addRow(QStringLiteral("User Name"), txtUserName_);
    legacyForm->addRow(QStringLiteral("Password"), txtPassword_);
    legacyForm->addRow(QStringLiteral("Responsibility"), txtResponsibility_);
    formsLayout->addWidget(legacy);
    formsLayout->addStretch();
    pages->addTab(forms, QStringLiteral("Forms Playback"));

    btnOK_ = new QPushButton(QStringLiteral("OK"));
    btnOK_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"));
    btnMakeDefault_ = new QPushButton(QStringLiteral("Make Default"));
    btnMakeDefault_->setToolTip(QStringLiteral("Use these options for every new load"));
    btnLoadDefaults_ = new QPushButton(QStringLiteral("Load Defaults"));
    btnLoadDefaults_->setToolTip(QStringLiteral("Go back to the options saved as default"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnMakeDefault_);
    buttons->addWidget(btnLoadDefaults_);
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);

    connect(btnOK_, &QPushButton::clicked, this, [this] { Confirm(); });
    // Esc rejects the dialog as well; the next showing puts the options back.
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnMakeDefault_, &QPushButton::clicked, this, [this] { MakeDefault(); });
    connect(btnLoadDefaults_, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
    connect(cmbCharSet_, &QComboBox::activated, this, [this](int index) {
        if (cmbCharSet_->itemText(index) == CharacterSetSeparator()) {
            cmbCharSet_->setCurrentIndex(cmbCharSet_->findText(QStringLiteral("UTF8")));
        }
    });
    connect(chkShowMsg_, &QCheckBox::toggled, this, [this](bool on) { OnShowMsgToggled(on); });
    connect(chkEnableMacro_, &QCheckBox::toggled, this, [this] { EnableByMode(); });

    // Any edit sets the changed flag.
    const auto markChanged = [this] {
        if (!showing_) {
            changed_ = true;
        }
    };
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        if (button->isCheckable()) {
            connect(button, &QAbstractButton::toggled, this, markChanged);
        }
    }
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        connect(edit, &QLineEdit::textChanged, this, markChanged);
    }
    connect(cmbCharSet_, &QComboBox::currentIndexChanged, this, markChanged);
    connect(cmbFont_, &QFontComboBox::currentFontChanged, this, markChanged);
    connect(txtFontSize_, &QSpinBox::valueChanged, this, markChanged);
    // Added after the changed flag is wired: the browser settings are the user's, and editing
    // them does not change the load.
    pages->addTab(CreateBrowserPage(), QStringLiteral("Browser"));

    ShowOptionValues();
}

QWidget* TfrmOptions::CreateBrowserPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    txtBrowserPath_ = new QLineEdit;
    txtBrowserPath_->setObjectName(QStringLiteral("txtBrowserPath"));
    txtBrowserPath_->setPlaceholderText(QStringLiteral("First Chromium-family browser found"));
    txtBrowserPath_->setToolTip(
        QStringLiteral("The browser Open Browser starts (Chromium, Chrome or Edge); empty: the "
                       "first one found on the PATH"));
    btnBrowserPath_ = new QPushButton(QStringLiteral("..."));
    btnBrowserPath_->setObjectName(QStringLiteral("btnBrowserPath"));
    btnBrowserPath_->setToolTip(QStringLiteral("Choose the browser program"));
    connect(btnBrowserPath_, &QPushButton::clicked, this, [this] { ChooseBrowser(); });
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(txtBrowserPath_, 1);
    pathRow->addWidget(btnBrowserPath_);
    form->addRow(QStringLiteral("Browser Program"), pathRow);
    txtDebuggingPort_ = new QLineEdit;
    txtDebuggingPort_->setObjectName(QStringLiteral("txtDebuggingPort"));
    txtDebuggingPort_->setToolTip(
        QStringLiteral("The --remote-debugging-port of a browser you started yourself (a port, "
                       "or 127.0.0.1:port); empty: Quorvane's own browser"));
    form->addRow(QStringLiteral("Debugging Port"), txtDebuggingPort_);
    txtBrowserHome_ = new QLineEdit;
    txtBrowserHome_->setObjectName(QStringLiteral("txtBrowserHome"));
    txtBrowserHome_->setToolTip(QStringLiteral("The page GOHOME opens"));
    form->addRow(QStringLiteral("Home Page"), txtBrowserHome_);
    chkTrustedClicks_ = new QCheckBox(QStringLiteral("Click with the Mouse"));
    chkTrustedClicks_->setObjectName(QStringLiteral("chkTrustedClicks"));
    chkTrustedClicks_->setToolTip(
        QStringLiteral("Click page elements with mouse events at their place, for pages that "
                       "ignore a plain click"));
    form->addRow(chkTrustedClicks_);
    return page;
}

void TfrmOptions::ShowBrowserSettings() {
    const auto user = OpenSettings(SettingsScope::User);
    const BrowserSettings browser = BrowserSettings::Read(*user);
    txtBrowserPath_->setText(browser.path);
    txtDebuggingPort_->setText(browser.debuggingPort);
    txtBrowserHome_->setText(browser.home);
    chkTrustedClicks_->setChecked(browser.trustedClicks);
}

void TfrmOptions::WriteBrowserSettings() {
    BrowserSettings browser;
    browser.path = txtBrowserPath_->text().trimmed();
    browser.debuggingPort = txtDebuggingPort_->text().trimmed();
    browser.home = txtBrowserHome_->text().trimmed();
    browser.trustedClicks = chkTrustedClicks_->isChecked();
    const auto user = OpenSettings(SettingsScope::User);
    browser.Write(*user);
}

void TfrmOptions::ChooseBrowser() {
    const auto choice =
        prompts_.OpenFileName(this, txtBrowserPath_->text(), {QStringLiteral("Programs (*)")}, 1);
    if (choice) {
        txtBrowserPath_->setText(choice->path);
    }
}

void TfrmOptions::showEvent(QShowEvent* event) {
    ShowOptionValues();
    QDialog::showEvent(event);
}

void TfrmOptions::ShowOptionValues() {
    showing_ = true;
    const OptionsRec& o = load_.options;
    chkHourGlass_->setChecked(o.hourGlass);
    chkAutoInsert_->setChecked(o.autoInsert);
    chkProgressBar_->setChecked(o.progressBar);
    chkLegacyKeyMode_->setChecked(o.legacyKeyMode);
    chkTitleSize_->setChecked(o.titleSize);
    chkAutoTab_->setChecked(o.autoTab);
    chkEnableMacro_->setChecked(o.enableMacro);
    chkExitApps_->setChecked(o.exitApps);
    (o.pasteCtrlV ? rdoCtrlV_ : rdoShiftInsert_)->setChecked(true);
    (o.pasteLoad ? rdoPaste_ : rdoKeys_)->setChecked(true);
    chkShowDatePicker_->setChecked(o.datePicker);
    chkShowMsg_->setChecked(o.showMsg);
    chkShowFlash_->setChecked(o.showFlash);
    (o.dataSource == 1 ? rdoAllData_ : rdoSelectedData_)->setChecked(true);
    (o.importLoad == 1 ? rdoImportStart_ : rdoImportOnly_)->setChecked(true);
    SetPanel(setDataColour_, o.dataColour);
    SetPanel(setCommandColour_, o.commandColour);
    SetPanel(setKeystrokeColour_, o.keystrokeColour);
    txtUserName_->setText(o.userName);
    txtPassword_->setText(o.password);
    txtResponsibility_->setText(o.responsibility);
    cmbFont_->setCurrentFont(QFont(o.fontName));
    bool sizeOk = false;
    const int size = o.fontSize.toInt(&sizeOk);
    // A size that is not a whole number shows the size the dialog itself uses.
    txtFontSize_->setValue(sizeOk ? size : font().pointSize());
    cmbCharSet_->setCurrentIndex(cmbCharSet_->findText(o.charSet, Qt::MatchExactly));
    txtCellComment_->setText(o.cellComment);
    chkAppsExport_->setChecked(false);
    ShowBrowserSettings();
    chkFocusGuard_->setChecked(FocusGuardSetting(*OpenSettings(SettingsScope::User)));
    chkRowLog_->setChecked(RowLogSetting(*OpenSettings(SettingsScope::User)));
    EnableByMode();
    showing_ = false;
    changed_ = false;
}

void TfrmOptions::EnableByMode() {
    const bool macro = load_.mode == LoadMode::Macro;
    const bool forms = load_.mode == LoadMode::FormsPlayback;
    const bool macroOptions = macro && chkEnableMacro_->isChecked();
    chkEnableMacro_->setEnabled(macro);
    for (QWidget* w : std::initializer_list<QWidget*>{
             chkAutoTab_, chkHourGlass_, chkAutoInsert_, setDataColour_, setCommandColour_,
             setKeystrokeColour_, rdoCtrlV_, rdoShiftInsert_, chkLegacyKeyMode_, chkProgressBar_,
             chkFocusGuard_, chkRowLog_}) {
        w->setEnabled(macroOptions);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{chkExitApps_, txtUserName_, txtPassword_,
                                                      txtResponsibility_}) {
        w->setEnabled(forms);
    }
}

OptionsRec TfrmOptions::ControlValues() const {
    OptionsRec o = load_.options;
    o.hourGlass = chkHourGlass_->isChecked();
    o.autoInsert = chkAutoInsert_->isChecked();
    o.progressBar = chkProgressBar_->isChecked();
    o.legacyKeyMode = chkLegacyKeyMode_->isChecked();
    o.titleSize = chkTitleSize_->isChecked();
    o.autoTab = chkAutoTab_->isChecked();
    o.enableMacro = chkEnableMacro_->isChecked();
    o.exitApps = chkExitApps_->isChecked();
    o.pasteCtrlV = rdoCtrlV_->isChecked();
    o.pasteLoad = rdoPaste_->isChecked();
    o.datePicker = chkShowDatePicker_->isChecked();
    o.showMsg = chkShowMsg_->isChecked();
    o.showFlash = chkShowFlash_->isChecked();
    o.dataSource = rdoAllData_->isChecked() ? 1 : 0;
    o.importLoad = rdoImportStart_->isChecked() ? 1 : 0;
    o.dataColour = PanelValue(setDataColour_);
    o.commandColour = PanelValue(setCommandColour_);
    o.keystrokeColour = PanelValue(setKeystrokeColour_);
    o.userName = txtUserName_->text().toUpper();
    o.password = txtPassword_->text().toUpper();
    o.responsibility = txtResponsibility_->text();
    o.fontName = cmbFont_->currentFont().family();
    o.fontSize = QString::number(txtFontSize_->value());
    // No entry selected keeps the option as it is (a name from a file that is not in the list).
    if (cmbCharSet_->currentIndex() >= 0) {
        o.charSet = cmbCharSet_->currentText();
    }
    o.cellComment = txtCellComment_->text();
    return o;
}

void TfrmOptions::SwapLoadMethodTitles() {
    const QString keystrokes = QStringLiteral("Keystrokes");
    const QString dataTitle = QStringLiteral("Data");
    for (int i = 0; i < 3; ++i) {
        SheetModel& sheet = load_.sheet(i);
        for (int col = 1; col <= sheet.LastCol(); ++col) {
            const QString title = sheet.GetCells(col, 0);
            if (title == keystrokes) {
                sheet.SetCells(col, 0, dataTitle);
            } else if (title == dataTitle) {
                sheet.SetCells(col, 0, keystrokes);
            }
        }
    }
}

void TfrmOptions::Confirm() {
    if (rdoPaste_->isChecked() != load_.options.pasteLoad) {
        SwapLoadMethodTitles();
        prompts_.Tell(
            this,
            QStringLiteral("Load Mode has changed.\n\nYou will need to add or remove '\\' "
                           "prefixes in the spreadsheets and Command definitions.\nSwitch Load "
                           "Mode on spreadsheet popup menus can be used for this."),
            kTitle, QMessageBox::Information);
    }
    const OptionsRec before = load_.options;
    load_.options = ControlValues();
    const OptionsRec& o = load_.options;

    {
        const auto user = OpenSettings(SettingsScope::User);
        const auto system = OpenSettings(SettingsScope::System);
        WriteGlobalOptions(o, *user, *system);
    }
    WriteBrowserSettings();
    SetFocusGuardSetting(*OpenSettings(SettingsScope::User), chkFocusGuard_->isChecked());
    SetRowLogSetting(*OpenSettings(SettingsScope::User), chkRowLog_->isChecked());
    // The global options are what every later load starts from as well.
    qv::LoadDefaults defaults = load_.defaults();
    defaults.options.charSet = o.charSet;
    defaults.options.showMsg = o.showMsg;
    defaults.options.showFlash = o.showFlash;
    load_.setDefaults(std::move(defaults));

    if (o.dataColour != before.dataColour || o.commandColour != before.commandColour ||
        o.keystrokeColour != before.keystrokeColour) {
        changed_ = true;
    }
    for (int i = 0; i < 3; ++i) {
        load_.sheet(i).UseDatePicker = o.datePicker;
    }
    emit fontOptionsChanged();
    emit optionsApplied(changed_);
    accept();
}

void TfrmOptions::MakeDefault() {
    const OptionsRec values = ControlValues();
    bool persistent = true;
    {
        const auto user = OpenSettings(SettingsScope::User);
        persistent = WriteOptionDefaults(values, *user, secrets_);
    }
    qv::LoadDefaults defaults = load_.defaults();
    defaults.options = values;
    load_.setDefaults(std::move(defaults));
    if (!persistent && !values.password.isEmpty()) {
        prompts_.Tell(this,
                      QStringLiteral("The system keychain is not available: the password is "
                                     "kept for this session only."),
                      kTitle, QMessageBox::Warning);
    }
}

void TfrmOptions::ReadDefaults() {
    const auto user = OpenSettings(SettingsScope::User);
    const auto system = OpenSettings(SettingsScope::System);
    const OptionsRec& fallback = load_.defaults().options;
    ReadOptionDefaults(load_.options, *user, *system, secrets_, fallback.fontName,
                       fallback.fontSize);
}

void TfrmOptions::RestoreDefaults() {
    ReadDefaults();
    ShowOptionValues();
    emit fontOptionsChanged();
}

void TfrmOptions::ChooseColour(ColourPanel* panel) {
    const QColor chosen = QColorDialog::getColor(PanelColour(PanelValue(panel)), this);
    if (chosen.isValid()) {
        SetPanel(panel, RgbValue(chosen));
        changed_ = true;
    }
}

void TfrmOptions::OnShowMsgToggled(bool on) {
    if (showing_ || on || !load_.options.showMsg) {
        return;
    }
    const auto answer = prompts_.Ask(
        this,
        kTitle + QStringLiteral(" will not display advertising messages.\nOnly messages about "
                                "using Quorvane and new releases will be displayed.\n\nAre you "
                                "sure you wish to turn off this functionality?"),
        kTitle, QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::No) {
        chkShowMsg_->setChecked(true);
    }
}

} // namespace qv
