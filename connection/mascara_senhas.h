#pragma once

#include <QString>

namespace cnx {

// A traced SQL text with the values of password columns and settings replaced by '***': assignments and
// comparisons ("SENHA = 'x'", "Password=x") and the values that an INSERT gives such columns. A column is
// a password column when its name holds SENHA, PASSWORD, PASSWD or PWD.
QString MascaraSenhas(const QString& texto);

// Whether a column is a password column, by the rule above.
bool EhColunaSenha(const QString& nome);

} // namespace cnx
