#pragma once

// Text and file helpers of the NF-e bridge.

#include <QString>

#include <initializer_list>
#include <utility>

namespace nfe {

// The namespace of the published NF-e schema.
inline constexpr const char* kNamespaceNfe = "http://www.portalfiscal.inf.br/nfe";

// The text without every "<![CDATA[" and every "]]>" (case ignored).
QString RetiraCDATA(const QString& texto);

// Writes Texto as one line of the file: with Modo "A" after the lines the file already holds, otherwise in its
// place; UTF-8, or the system code page (windows-1252) when UTF8 is false. The file is replaced whole, never
// left half-written; a file that cannot be written raises rtl::Exception naming it.
void GravaArquivoTexto(const QString& Arquivo, const QString& Texto, const QString& Modo, bool UTF8);

// The bias of the system time zone now, in minutes west of UTC (180 at UTC-3), as the machine's time-zone
// settings hold it.
int LeFusoHorario();

// The path of a file named after an access key: prefixo + chave + sufixo in the folder. The key must be 44
// digits, so that a key taken from outside can only name a file in that folder; any other raises
// rtl::Exception.
QString ArquivoDaChave(const QString& pasta, const QString& prefixo, const QString& chave, const QString& sufixo);

// The documents the bridge builds by concatenation: no whitespace between elements, values escaped.
namespace montagem {
using Atributos = std::initializer_list<std::pair<const char*, QString>>;
// <nome>valor</nome>, the value escaped.
QString Tag(const char* nome, const QString& valor);
// <nome atributos>conteudo</nome>: the attribute values escaped, the content already XML.
QString Grupo(const char* nome, Atributos atributos, const QString& conteudo);
QString Grupo(const char* nome, const QString& conteudo);
// A money value as "0.00" with "." whatever the settings.
QString Dinheiro(double valor);
} // namespace montagem

} // namespace nfe
