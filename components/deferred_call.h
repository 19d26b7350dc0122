#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>

// A call a control makes at most once per turn of the event loop, however often it is asked for: what a control
// shows of a data set is brought up to date this way, so that a loop moving the data set's cursor pays one mark
// per move. Schedule marks the call due and posts one run of it; Flush runs it at once when it is due (for code
// that needs its effect now). The owner is the context object: a run still posted when it goes is dropped.
class TDeferredCall {
public:
    TDeferredCall(QObject* owner, std::function<void()> call) : owner_(owner), call_(std::move(call)) {}
    TDeferredCall(const TDeferredCall&) = delete;
    TDeferredCall& operator=(const TDeferredCall&) = delete;

    void Schedule() {
        due_ = true;
        if (posted_) return;
        posted_ = true;
        QMetaObject::invokeMethod(
            owner_,
            [this] {
                posted_ = false;
                Flush();
            },
            Qt::QueuedConnection);
    }
    void Flush() {
        if (!due_) return;
        due_ = false;
        call_();
    }

private:
    QObject* owner_;
    std::function<void()> call_;
    bool due_ = false;
    bool posted_ = false;
};
