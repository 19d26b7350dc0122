#pragma once

#include <QDateTime>
#include <QString>

namespace dal {
class TSQLConnection;
}

// One internal message (a GER_MENSAGEM row per recipient), as every writer of the system stores it.
struct TMensagemInterna {
    QDateTime Momento; // DTA_MENSAGEM
    int Origem = 0;    // USUARIO_ORIGEM
    int Destino = 0;   // USUARIO_DESTINO
    QString Assunto;
    QString Mensagem;
    QString Situacao = QStringLiteral("N");
};

// Inserts the row on the connection (in its open transaction, when there is one). When the key (moment, sender,
// recipient) is taken, the moment moves on by a millisecond and the insert runs again, so a notice never
// gives way to another of the same moment. Returns the moment stored; any other failure raises
// EDatabaseError.
QDateTime GravaMensagemInterna(dal::TSQLConnection* conexao, const TMensagemInterna& mensagem);
