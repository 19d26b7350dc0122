#pragma once

// The error report a server method sends to the user: built on the server side as a JSON object of seven
// string members in a fixed order, read back on the client side.

#include <QString>

#include "data/general/dbx_callback.h"

struct TRelatorioErro {
    QString PForm;     // screen or module where the error arose
    QString PMens;     // message for the user
    QString PSQL;      // the SQL text that failed, if any
    QString PEmesage;  // the exception's own message
    int PUsuario = 0;
    int PEmpresa = 0;
    int PRevenda = 0;
};

// {"PForm", "PMens", "PSQL", "PEmesage", "PUsuario", "PEmpresa", "PRevenda"}, all string values, in this order.
TJSONValue MontaRelatorioErro(const TRelatorioErro& relatorio);

// Reads a report object into a copy of `anterior`: a missing member keeps the previous report's value,
// members of other names are ignored, escapes are decoded. The user, company and dealer must read as whole
// numbers (a JSON number or its text), else rtl::EConvertError and nothing is taken.
TRelatorioErro LeRelatorioErro(const TJSONValue& objeto, const TRelatorioErro& anterior);
