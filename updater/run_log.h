#pragma once

#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <functional>

namespace updater {

// The log of one run: "LogExecucao_yyyymmddHHnnsszzz.txt", a new file, lines in the 8-bit code page
// (windows-1252) ending in CR LF. Every line is flushed as it is written, and the file is closed by Close or
// at the latest when the object goes, so an interrupted run still leaves what it logged. Every write and flush
// is checked: the first one that fails (a full disk) is kept, and the run can tell that its log is incomplete.
class RunLog {
public:
    RunLog() = default;
    ~RunLog() { Close(); }
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // The file name for a run started at `start` (a local date-time).
    static QString NomeLog(const QDateTime& start);

    // Creates the file in `folder`, or in `fallbackFolder` when `folder` cannot be written (an empty folder
    // means the current directory). A name already taken there is left as it is, and the next free one,
    // "<name>_1.txt" and on, is taken (Path() tells which). False, with `error` set, when neither folder takes it.
    bool Open(const QString& fileName, const QString& folder, const QString& fallbackFolder, QString* error);
    bool IsOpen() const { return file_.isOpen(); }
    QString Path() const { return path_; }
    // False when the line could not be written whole (or an earlier one could not).
    bool WriteLine(const QString& line);
    void Close();
    // From any thread (the last resort of an end by signal, while the run is held): the line that `line` makes
    // (none when it returns an empty text) into the run log that is open now, if any. `line` runs while no other
    // line can be written and no log can open or close.
    static void WriteToOpenLog(const std::function<QString()>& line);
    // Whether a write or flush failed since the file was opened, and the system's reason.
    bool Failed() const { return !error_.isEmpty(); }
    QString Error() const { return error_; }

private:
    QFile file_;
    QString path_;
    QString error_;
    QStringEncoder encoder_{"windows-1252"};
};

} // namespace updater
