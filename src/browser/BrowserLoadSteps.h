#pragma once

#include "browser/BrowserDriver.h"
#include "browser/BrowserState.h"
#include "macro/BrowserSteps.h"
#include "platform/Waiter.h"

#include <optional>

namespace qv {

class HTMLInfo;
class LoadDocument;
class WindowControlUi;

// The browser steps of a load over a browser driver: the check before each cell, the clicks,
// values and list-of-values picks, navigation, and the named-window change.
class BrowserLoadSteps : public BrowserSteps {
public:
    // `ui` may be null (no captions, no notices).
    BrowserLoadSteps(BrowserDriver& driver, BrowserState& state, LoadDocument& load,
                     Desktop& desktop, Waiter waiter, WindowControlUi* ui);

    void BeginLoad(const QString& targetWindow) override;
    void EndLoad() override;
    BrowserStepResult CheckTarget(bool& usable, QString& error) override;
    void SwitchWaiting(const QString& command) override;
    BrowserStepResult ChangeWindow(const QString& name, QString& error) override;
    BrowserStepResult Navigate(const QString& command, QString& error) override;
    BrowserStepResult GoBack(QString& error) override;
    BrowserStepResult GoForward(QString& error) override;
    BrowserStepResult GoHome(QString& error) override;
    BrowserStepResult Quit(QString& error) override;
    BrowserStepResult PickListValue(const QString& value, QString& error) override;
    BrowserStepResult Click(const CellPlace& place, QString& error) override;
    BrowserStepResult SetValue(const CellPlace& place, const QString& value,
                               QString& error) override;

    // Waits until the page has loaded, at most the browser time-out (which is no failure);
    // false only when a stop was requested or the browser failed.
    bool WaitForPage(const BrowserPage& page);

    // The page the load works with.
    const std::optional<BrowserPage>& currentPage() const { return current_; }

    // "Failed to find specified HTML tag: " and the field's six lines.
    static QString FieldNotFoundText(const HTMLInfo& info);

private:
    HTMLInfo* ColumnField(const CellPlace& place) const;
    // Finds the column's field within the field time-out and acts on it.
    BrowserStepResult ActOnColumnField(HTMLInfo& info, const CellPlace& place,
                                       const FieldAction& action, FieldOutcome& outcome,
                                       QString& error);
    // Between two attempts: the pause, a new look for the foreground page, the page's loading.
    bool PauseBeforeRetry();
    BrowserStepResult AfterNavigation();
    void SetCaption(const QString& caption);
    QString NotActiveText() const;
    qint64 Now() const { return waiter_.clock().NowMs(); }

    BrowserDriver& driver_;
    BrowserState& state_;
    LoadDocument& load_;
    Desktop& desktop_;
    Waiter waiter_;
    WindowControlUi* ui_;
    std::optional<BrowserPage> current_;
};

} // namespace qv
