#pragma once

// The simulated services, one per module function. Each reads the call and the state table and answers as
// the authority (or the NFC-e middleware, for service type "MD") would.

#include "simulador.h"

namespace simulador {

// What a service gets: the folder with the state table, the call, the document as received (filled, wrapped
// and signed where the module does so) and the file it was kept in, and the simulator's "now".
struct Contexto {
    Pasta& pasta;
    const Chamada& chamada;
    QString documento;
    QString arquivo;
    QDateTime agora;
};

using Servico = Resposta (*)(Contexto&);

Resposta ConsultaStatus(Contexto& c);
Resposta ConsultaNfe(Contexto& c);
Resposta RecepcaoNfe(Contexto& c);
Resposta RetRecepcaoNfe(Contexto& c);
Resposta EventoNfe(Contexto& c);
Resposta InutilizaNfe(Contexto& c);
Resposta RecepcaoDpec(Contexto& c);
Resposta AssinaNfe(Contexto& c);
Resposta DistribuicaoNFe(Contexto& c);

// The answer of a forced entry of roteiro.json: {"raise": text} throws rtl::Exception(text); {"texto": text}
// is the whole answer as given; otherwise the members are answer elements (NfeStatus "0000" and the reason of
// NfeCStat from the table unless given).
QString RespostaForcada(const json& entrada);

// A small PDF with the key, as the middleware's DANFE of an NFC-e.
QByteArray PdfDanfe(const QString& chave);

} // namespace simulador
