/*
 * Captures Qt warnings, and info messages when asked, into lines while an instance lives, by
 * installing a message handler and reinstalling the previous one on destruction.
 */
#pragma once

#include <QString>
#include <QtGlobal>
#include <string>
#include <vector>

namespace DewlightTest {

// Collects warnings while alive, and with `withInfo` the lines of information too.
class WarningLog {
public:
    explicit WarningLog(bool withInfo = false) : withInfo_(withInfo) {
        current() = this;
        previous_ = qInstallMessageHandler(&WarningLog::handle);
    }
    ~WarningLog() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    std::vector<std::string> lines;

private:
    // One log is current at a time: the destructor clears the pointer to null rather than
    // restoring an enclosing log.
    static WarningLog*& current() {
        static WarningLog* log = nullptr;
        return log;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (current() && (type == QtWarningMsg || (type == QtInfoMsg && current()->withInfo_))) {
            current()->lines.push_back(std::string(context.category) + ": " + text.toStdString());
        }
    }
    bool withInfo_;
    QtMessageHandler previous_ = nullptr;
};

} // namespace DewlightTest
