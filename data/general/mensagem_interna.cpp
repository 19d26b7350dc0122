/*
 * Stores one internal message as a GER_MENSAGEM row through dal::InsertAtFreeInstant. That helper
 * starts from m.Momento and calls the lambda with the moment to try. The function returns the
 * moment the helper reports, which is not necessarily m.Momento.
 */
#include "data/general/mensagem_interna.h"

#include "platform/data/conflict_retry.h"
#include "platform/data/sql_connection.h"

QDateTime GravaMensagemInterna(dal::TSQLConnection* conexao, const TMensagemInterna& m) {
    return dal::InsertAtFreeInstant(m.Momento, [&](const QDateTime& momento) {
        // Every column except DTA_MENSAGEM is bound from the message itself. Whatever moment the
        // helper passes in, the rest of the row is written unchanged.
        conexao->Execute(QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, "
                                        "ASSUNTO, MENSAGEM, SITUACAO) values (:DTA_MENSAGEM, :USUARIO_ORIGEM, "
                                        ":USUARIO_DESTINO, :ASSUNTO, :MENSAGEM, :SITUACAO)"),
                         dal::NamedParams({{"DTA_MENSAGEM", momento},
                                           {"USUARIO_ORIGEM", m.Origem},
                                           {"USUARIO_DESTINO", m.Destino},
                                           {"ASSUNTO", m.Assunto},
                                           {"MENSAGEM", m.Mensagem},
                                           {"SITUACAO", m.Situacao}}));
    });
}
