#pragma once

// Plain helpers every part of the system uses: dates as SQL literals and month arithmetic (through the
// utility library libZqUtils01.so), calendar helpers, rounding, text padding and masks, tax numbers, field
// splitting, accent folding, the NF-e text cleaner, the log-line writer, the process runner, the message
// dialog and the password-file scrambling. Texts are QString, dates rtl::TDateTime (days since 30/12/1899).

#include <QChar>
#include <QString>
#include <QStringList>

#include "platform/os/log_text.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"

using rtl::TDateTime;

class QTableView;

namespace dal {
class TClientDataSet;
class TDataSet;
}

// Menu number of the open screen (read by the record pickers' inactive-records filter).
extern int iPbMenuAtual;

// --- the utility library ------------------------------------------------------------------------------------
// Loads libZqUtils01.so from the program's folder and binds every function; later calls do nothing.
// Throws rtl::Exception naming the file (or the missing function) when it cannot. The programs call it at
// start and refuse to start without it; the wrappers below also call it on first use.
void CarregaZqUtils01();

// Date literals for SQL texts: banco is the database kind as the session gives it ("ORACLE", "INTERBASE",
// "SQLSERVER", "DB2"; another kind raises rtl::Exception).
QString DataPSql(const QString& banco, TDateTime data);
QString DataHoraPSql(const QString& banco, TDateTime data);
int DataPAm(TDateTime data);              // yyyymm of the date
int DmaPAmd(const QString& data);         // "dd/mm/yyyy" -> yyyymmdd; EConvertError when unreadable
QString AmPMesAno(const QString& anoMes); // "yyyymm" -> "mm/yyyy"; EConvertError when not yyyymm
TDateTime SomaMes(TDateTime data, int meses, bool flag = false); // day cut to the new month; time kept
TDateTime SomaAno(TDateTime data, int anos, bool flag = false);
QString SomaMesAnoMes(const QString& anoMes, int meses); // "yyyymm" plus months -> "yyyymm"
int DifMes(TDateTime data1, TDateTime data2);            // whole months from data1 to data2
bool IsNumber(const QString& texto);
int NumStr(const QString& texto, int codigo); // occurrences of the character with that code
int Ano(TDateTime data);
int Mes(TDateTime data);
int Juliano(TDateTime data);               // day number; modulo 7: 0 Saturday, 1 Sunday ... 6 Friday
TDateTime DataJuliana(int numero);         // yyyyddd (or yyddd) -> date; EConvertError when invalid
QString UltimoDiaStr(const QString& data); // date text -> text of the last day of its month
TDateTime UltimoDiaTdt(TDateTime data);
TDateTime PrimeiroDiaTdt(TDateTime data);
// Stored passwords and credentials: AES-256-GCM with the key file (see ArquivoChaveCript). Empty text stays
// empty. DeCript of a text that is not one of Cript's, or was altered, raises rtl::EConvertError; a missing or
// unreadable key file raises rtl::Exception naming it.
QString Cript(const QString& texto);
QString DeCript(const QString& texto);
// The key file: $PELMAR_KEY_FILE when set, else "pelmar.key" in the program's folder.
QString ArquivoChaveCript();
// Writes a new random key file (mode 0600); refuses to replace an existing file.
void GeraArquivoChaveCript(const QString& arquivo);

// --- dates --------------------------------------------------------------------------------------------------
TDateTime PrimeiroDiaMes(TDateTime data);
// Reads an XML date-time ("T" taken as a blank) with "-" as date separator and the given short date format;
// a UTC offset after the time ("-03:00", "Z") is left out; the current date-time when it does not read.
TDateTime ConverteDataHoraXML(const QString& texto, const QString& formato);
bool AnoBissexto(int ano);
int DiasDoMes(int mes, int ano);
TDateTime IncrementaMeses(TDateTime data, int meses);
TDateTime IncrementaAnos(TDateTime data, int anos);
int AnoQuatroDigitos(TDateTime data);
QString RetornaDiaSemana(TDateTime data, int idioma); // 1 Portuguese, 2 Spanish, other: empty

// --- numbers ------------------------------------------------------------------------------------------------
double TruncaDecimais(double valor, int decimais);
double Arredonda(double valor, int expoente); // Arredonda(x, -2): hundredths

// --- texts --------------------------------------------------------------------------------------------------
int ContaCaractere(const QString& texto, QChar caractere);
QString RemoveVirgulasExtremas(const QString& texto);
void SubstituiTexto(const QString& procurado, const QString& substituto, QString& texto);
QString CompletaBrancos(const QString& texto, int largura);
// A text that fits a column of that width: a longer one is cut and ends in "..." so that the reader sees it was
// cut (a surrogate pair is never split).
QString CabeNaColuna(const QString& texto, int largura);
// A text read from outside as a message or a log line may show it (SemControle), and the text of a log line
// (TextoDeLog): platform/os/log_text.h.
using os::SemControle;
using os::TextoDeLog;
bool TextoParaBoolean(const QString& texto);
QString AlinhaTexto(const QString& texto, int largura, QChar alinhamento); // "R", "D", ">": right
QString AplicaMascara(const QString& valor, const QString& mascara);
QString AplicaMascaraDireita(const QString& valor, const QString& mascara);
QString FormataCNPJ(const QString& cnpj);
QString FormataCPF(const QString& cpf);
QString RemoveEspacos(const QString& texto);
bool ValidaCNPJ(const QString& cnpj);                                 // rtl::EConvertError on a non-digit
int ContaOcorrencias(const QString& texto, const QString& procurado); // overlapping matches count
QString VazioParaMenosUm(const QString& texto);
QStringList SeparaEmLista(const QString& texto, const QString& separador);
QString ExtraiParte(const QString& texto, int parte, QChar separador); // parts count from 1
int ContaPartes(const QString& texto, QChar separador);
QString FormataCampoFixo(const QString& texto, const QString& tipo, int largura); // tipo "A" or "N"
QString RemoveMascara(const QString& texto);
QString CompletaTexto(const QString& texto, int largura, bool naFrente, QChar preenchimento = QChar());
QString RemoveCaracteresEspeciais(const QString& texto);
QString RemoveAcentos(const QString& texto);
QString ConverteMaiusculas(const QString& texto);
QString LimpaTextoXML(const QString& texto, const QString& extras, bool trocaEComercial);
QString RetornaValorTag(const QString& xml, const QString& tag, bool elementoInteiro);
int VerificaForcaSenha(const QString& senha); // 0 weak, 1 medium, 2 strong
QString RetornaCredenciamentoUF(const QString& uf, const QString& versao);

// --- files, processes, memory -------------------------------------------------------------------------------
// Appends "[dd/mm/yyyy] [hh:nn:ss] : texto" to the file (created when missing); returns "NULL". A line break in
// the text goes on in an indented line; any other control character is written as "?" (TextoDeLog). Only a
// regular file is written: a link, a folder, a pipe or a device at the name, like a file that cannot be
// written, raises rtl::Exception naming the file and the reason.
QString GravaLog(const QString& arquivo, const QString& texto);
// The same where nobody waits for the line: when even the log cannot take it, the standard error keeps it with the
// reason (by the log's rule for control characters).
void EscreveLog(const QString& arquivo, const QString& linha);
// Starts the program with its arguments (never through a shell), waits at most one hour for it to end and
// returns 0; when it cannot be started, returns the system error code (errno: 2 for a missing program)
// without waiting. The window state is accepted for the callers' sake: a started program places its own windows.
int ExecutaEAguarda(const QString& programa, const QStringList& argumentos, int estadoJanela = 1);
void LiberaMemoria();
qint64 RetornaMemoriaUsada(); // working set in KB, 0 when it cannot be read

// --- data sets --------------------------------------------------------------------------------------------
// A new in-memory copy of the source (one field per source field: name, type, size; every row from the first),
// positioned on its first row. The copy has no owner and is stored in the out argument before anything else:
// the caller frees it in every case, also when the result is false (any error; the copy may then be partial).
bool CopiaDataSet(dal::TClientDataSet*& copia, dal::TDataSet* origem);
// Makes the client data set a copy of the source: closed, its field definitions replaced by one per source
// field (name, type, size), created, every row of the source appended from the first, positioned on its
// first row. Errors of the data sets reach the caller.
void PreencheCopia(dal::TClientDataSet& copia, dal::TDataSet& origem);
// Click on a column title of a plain data grid over a client data set (grid coordinates of the mouse-up):
// every title loses its first "[*]"; a data column whose field is not calculated orders the data set by
// <field>_ORD when that field exists, else by "_ORDEMLINHA;<field>" when _ORDEMLINHA exists, else by the field,
// and its title gets "[*]". A point off the title row or a grid over any other model changes nothing.
void OrdenaGridTitulo(QTableView* grid, int x, int y);
// The index field names a title click orders by (after the fixed prefix, which the caller adds):
// <field>_ORD when that field exists, else "_ORDEMLINHA;<field>" when _ORDEMLINHA exists, else the field.
QString CamposOrdenacaoTitulo(const dal::TDataSet* dados, const QString& campo);
// The title without its first sort mark "[*]".
QString RemoveMarcaOrdenacao(const QString& titulo);

// --- message dialog -----------------------------------------------------------------------------------------
// The message dialog with Portuguese captions ("Confirmação", "Aviso", "Erro", "Informação") and button texts
// ("&Sim", "&Não", "&Cancelar", ...), through the dialog service; returns the modal result (ui::mrYes = 6).
// `padrao` is the button Enter and unattended runs choose (0: the dialog's usual default).
int ExibeMensagem(const QString& mensagem, ui::MsgType tipo, ui::Buttons botoes, ui::Button padrao = ui::Button(0));

// --- password file ------------------------------------------------------------------------------------------
// The scrambled password text of "senhabd.dat" and back. The tables are read from "embaralha.dat" in the
// program's folder (a missing or malformed file raises rtl::Exception naming it). EmbaralhaTexto takes up to
// 40 characters from "!" to "~" and raises rtl::EConvertError for anything else.
QString DesembaralhaTexto(const QString& texto);
QString EmbaralhaTexto(const QString& texto);
