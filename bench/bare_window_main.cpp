// The yardstick of the start-up benchmark: a bare Qt Widgets program that
// builds one dialog with a few controls and ends once its event loop runs
// ("ready"), or once the dialog painted its first frame ("painted", with
// TAVRINEX_EXIT_WHEN_READY=painted). It writes the moment to stdout as the
// utility does: "<moment> <CLOCK_MONOTONIC nanoseconds>".
#include <unistd.h>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <ctime>

namespace {

void writeMark(const char* moment) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    const int length =
        std::snprintf(line, sizeof line, "%s %lld\n", moment,
                      static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    if (length > 0) {
        (void)!::write(STDOUT_FILENO, line, static_cast<std::size_t>(length));
    }
}

class Dialog : public QDialog {
  public:
    bool waitForPaint = false;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QDialog::paintEvent(event);
        if (waitForPaint) {
            waitForPaint = false;
            // The children paint in the same pass: the frame is whole once
            // the event loop comes back.
            QTimer::singleShot(0, [] {
                writeMark("painted");
                QApplication::quit();
            });
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool painted = qgetenv("TAVRINEX_EXIT_WHEN_READY") == "painted";
    Dialog dialog;
    dialog.waitForPaint = painted;
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(new QLabel(QStringLiteral("Keyboard"), &dialog));
    column->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));
    dialog.show();
    if (!painted) {
        QTimer::singleShot(0, &application, [] {
            writeMark("ready");
            QApplication::quit();
        });
    }
    return QApplication::exec();
}
