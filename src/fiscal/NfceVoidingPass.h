#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>

namespace pdv {

struct DataModules;
class NfceService;
struct NfeWebServiceResult;

// Voids a list of single numbers one after the other, each with the
// justification of unused numbers, through the service's signed requests,
// and says of each whether it was voided (NfceVoidingVerdict).
//
// Bounded: a request that brings no answer is tried again from the same
// number after a pause, at most `attempts` times in all, and then the pass
// ends with that error; an answer 656 (Consumo indevido) ends it at once,
// since every further request only prolongs the authority's block. The
// numbers not yet asked are those after the last numberDone.
class NfceVoidingPass : public QObject {
    Q_OBJECT
public:
    struct Pacing {
        std::chrono::milliseconds betweenNumbers{500}; // the authority's requests are paced
        std::chrono::milliseconds beforeRetry{5000};
        int attempts = 3; // per number, the first included
    };

    // `modules` and `service` must outlive the pass.
    NfceVoidingPass(DataModules& modules, NfceService& service, QObject* parent = nullptr);

    Pacing pacing;

    // Starts with the first of `numbers`; false while a pass is running.
    // finished() comes later, never before this returns.
    bool start(const QList<int>& numbers);
    bool isRunning() const { return m_running; }

signals:
    // The authority's answer (or the failure's message) of each request.
    void answered(const QString& response);
    // `number` was asked: voided or not, with the reason.
    void numberDone(int number, bool voided, const QString& reason);
    // The pass ended: `error` empty when every number was asked.
    void finished(const QString& error);

private:
    void sendNext();
    void onAnswer(const NfeWebServiceResult& answer);
    void finish(const QString& error);

    DataModules& m_modules;
    NfceService& m_service;
    QList<int> m_numbers;
    int m_attempt = 0;
    bool m_running = false;
};

} // namespace pdv
