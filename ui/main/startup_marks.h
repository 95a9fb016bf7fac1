#pragma once
// The moments a start-up benchmark waits for: the window ready in the tray,
// and the first frame the shown window painted; each is written to stdout
// as "<moment> <CLOCK_MONOTONIC nanoseconds>".

#include <QObject>
#include <QTimer>

namespace tavrinex::ui {

class CTavrinexDlg;

class StartupMarks : public QObject {
    Q_OBJECT

  public:
    enum class Mode {
        None,
        ExitWhenReady,    // TAVRINEX_EXIT_WHEN_READY=1
        ExitWhenPainted,  // TAVRINEX_EXIT_WHEN_READY=painted
        ReportReady,      // TAVRINEX_EXIT_WHEN_READY=report: says so and runs on
    };
    static Mode modeFromEnvironment();

    StartupMarks(CTavrinexDlg& window, Mode mode);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void checkReady();
    void framePainted();

    CTavrinexDlg& window_;
    Mode mode_;
    QTimer readyPoll_;
    bool paintSeen_ = false;
};

}  // namespace tavrinex::ui
