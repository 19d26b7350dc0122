#pragma once

#include <QStringList>

#include "platform/data/sql_connection.h"

namespace testsupport {

// While alive, the database refuses every write of GER_NUMERADOR for the tables named (a trigger raising an
// exception): the numbering library cannot write those counters, as with a counter locked or broken.
class NumeradorRecusado {
public:
    NumeradorRecusado(dal::TSQLConnection* conexao, const QStringList& tabelas) : conexao_(conexao) {
        conexao_->ExecuteDirect("create or alter exception EX_NUMERADOR_RECUSADO 'numerador recusado'");
        conexao_->ExecuteDirect(QStringLiteral("create or alter trigger TR_NUMERADOR_RECUSADO for GER_NUMERADOR "
                                               "active before insert or update as begin if (new.TABELA in ('%1')) "
                                               "then exception EX_NUMERADOR_RECUSADO; end")
                                    .arg(tabelas.join(QStringLiteral("', '"))));
    }
    ~NumeradorRecusado() {
        try {
            conexao_->ExecuteDirect("drop trigger TR_NUMERADOR_RECUSADO");
        } catch (...) {
        }
    }
    NumeradorRecusado(const NumeradorRecusado&) = delete;
    NumeradorRecusado& operator=(const NumeradorRecusado&) = delete;

private:
    dal::TSQLConnection* conexao_;
};

} // namespace testsupport
