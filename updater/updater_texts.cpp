/*
 * Builds the updater's messages for one language from a single table that pairs each UpdaterTexts
 * field with its Portuguese and its Spanish text. TextosDoIdioma walks that table once and writes
 * each text through the row's member pointer, so a new message needs a field in the struct and a
 * row here; a field with no row stays empty. Every field of UpdaterTexts has a row now.
 */
#include "updater/updater_texts.h"

namespace updater {

namespace {

// Both languages ask these two in Portuguese: they come with the version packages for Brazil.
constexpr const char* kVersao212 =
    "Atenção!\nAntes de continuar, assista ao tutorial sobre o novo processo de Serviços Periódicos, entregue com o "
    "pacote desta versão.\nApós este script, execute o programa conversor de Serviços Periódicos.\nO sistema ficará "
    "bloqueado até o término da conversão, e todos os clientes devem executar este processo.\nDeseja continuar?";
constexpr const char* kVersao301U02 =
    "Atenção!\nApós este script, execute o programa conversor do Fechamento Mensal, entregue com o pacote desta "
    "versão.\nA conversão pode levar alguns minutos, e o sistema ficará bloqueado até o seu término.\nDeseja "
    "continuar?";

// One row of the text table: the field it fills and that field's two texts. The texts are decoded
// as UTF-8 when the messages are built, so the accented characters in these literals must stay
// UTF-8 in the source.
struct TextRow {
    // A pointer to a QString member of UpdaterTexts, which lets one loop fill any field:
    // `t.*row.field` names that member of the object being built.
    QString UpdaterTexts::*field;
    const char* portugues;
    const char* espanhol;
};

// Rows may come in any order, since each names its own field, and a field listed twice would take
// the text of its later row. Where a text holds %1 or %2, both columns keep the same markers,
// because callers fill them with arg() whatever the language. Example: sPvMsgVersaoIncorreta with
// arg("2.11").arg("2.12") puts the current version in the first brackets and the expected one in
// the second. The two confirmation rows reuse the same constant in both columns.
const TextRow kTexts[] = {
    {&UpdaterTexts::caption, "Quindle", "Actualiza Base de Datos (Script)"},
    {&UpdaterTexts::labDescr, "Atualizando Banco de Dados", "Actualizando Banco de Datos"},
    {&UpdaterTexts::btnExecutar, "Executar", "Ejecutar"},
    {&UpdaterTexts::btnFechar, "Fechar", "Cerrar"},
    {&UpdaterTexts::sPvMsgErroBD, "Erro tentando conectar com o Banco de Dados",
     "Error al intentar conectar con el Banco de Datos"},
    {&UpdaterTexts::sPvMsgVersaoIncorreta,
     "Versão do Banco de Dados Incorreta!\nVersão Atual do Banco [%1] \nVersão esperada [%2].\nProcesso será "
     "encerrado!",
     "¡Versión del Banco de Datos Incorrecta!\nVersión Actual del Banco [%1] \nVersión esperada [%2].\n¡Proceso "
     "será cerrado!"},
    {&UpdaterTexts::sPvMsgVersaoTeste,
     "Esta versão é exclusiva para testes!\nA execução deste script na área de produção \nirá resultar na "
     "inutilização da base para uso \ncom a versão estável do sistema.\nEsta realmente é a sua base de testes?",
     "¡Esta versión es exclusiva para pruebas!\nLa ejecución de este script en el área de producción \ninutilizará "
     "la base para uso \ncon la versión estable del sistema.\n¿Esta es realmente su base de pruebas?"},
    {&UpdaterTexts::sPvMsgDataValidade, "Data de Validade do Script Expirada [%1].\nProcesso será encerrado.",
     "Fecha de Validez del Script Expirada [%1].\nProceso será cerrado."},
    {&UpdaterTexts::sPvMsgComando, "Comando:", "Comando:"},
    {&UpdaterTexts::sPvMsgErro, "Erro:", "Error:"},
    {&UpdaterTexts::sPvMsgBase, "Base", "Base"},
    {&UpdaterTexts::sPvMsgData, "Data", "Fecha"},
    {&UpdaterTexts::sPvMsgErroAbrirLog, "Não foi possível abrir o arquivo de LOG!",
     "¡No fue posible abrir el fichero de LOG!"},
    {&UpdaterTexts::finalizado, "SQL Finalizado. Veja Arquivo de LOG - %1",
     "SQL Finalizado. Vea el fichero de LOG - %1"},
    {&UpdaterTexts::confirmacaoVersao212, kVersao212, kVersao212},
    {&UpdaterTexts::confirmacaoVersao301U02, kVersao301U02, kVersao301U02},
    {&UpdaterTexts::scriptSemTerminador, "O script termina sem \";\" no comando:\n%1\nNenhum comando foi executado.",
     "El script termina sin \";\" en el comando:\n%1\nNingún comando fue ejecutado."},
    {&UpdaterTexts::senhaAusente, "Arquivo de senha [%1] não encontrado.", "Fichero de contraseña [%1] no encontrado."},
    {&UpdaterTexts::procedimentoInvalido, "Nome de procedimento inválido: %1", "Nombre de procedimiento inválido: %1"},
    {&UpdaterTexts::execucaoAutomatica, "Execução automática - resposta: %1", "Ejecución automática - respuesta: %1"},
    {&UpdaterTexts::execucaoInterrompida,
     "Execução interrompida pelo sinal %1 no comando: %2  (o comando e os não confirmados antes dele foram desfeitos)",
     "Ejecución interrumpida por la señal %1 en el comando: %2  (el comando y los no confirmados antes de él fueron "
     "deshechos)"},
    {&UpdaterTexts::execucaoNaoIniciada,
     "Execução interrompida pelo sinal %1 antes do início da atualização: nenhum comando foi executado.",
     "Ejecución interrumpida por la señal %1 antes del inicio de la actualización: ningún comando fue ejecutado."},
    {&UpdaterTexts::execucaoEncerrada,
     "Execução interrompida pelo sinal %1: o programa foi encerrado sem esperar o banco de dados; os comandos não "
     "confirmados não foram gravados.",
     "Ejecución interrumpida por la señal %1: el programa fue cerrado sin esperar la base de datos; los comandos no "
     "confirmados no fueron grabados."},
    {&UpdaterTexts::logNaoGravado, "Não foi possível gravar o arquivo de LOG [%1]: %2",
     "No fue posible grabar el fichero de LOG [%1]: %2"},
    {&UpdaterTexts::senhaIlegivel, "Arquivo de senha [%1]: a senha embaralhada tem caracteres de controle.",
     "Fichero de contraseña [%1]: la contraseña codificada tiene caracteres de control."},
    {&UpdaterTexts::falhaBanco, "Banco de dados [%1]: %2", "Banco de datos [%1]: %2"},
    {&UpdaterTexts::senhaRecusada, "o servidor recusou a senha lida do arquivo [%1].",
     "el servidor rechazó la contraseña leída del fichero [%1]."},
    {&UpdaterTexts::servidorSemResposta,
     "nenhum servidor de banco de dados atendeu em [%1] (parado, ou endereço ou porta errados).",
     "ningún servidor de base de datos atendió en [%1] (detenido, o dirección o puerto erróneos)."},
    {&UpdaterTexts::servidorSemArquivo, "o servidor [%1] não conseguiu abrir o arquivo do banco de dados.",
     "el servidor [%1] no pudo abrir el fichero de la base de datos."},
    {&UpdaterTexts::arquivoBancoInacessivel,
     "o arquivo do banco de dados não pôde ser aberto (não existe, sem permissão ou em uso por outro programa).",
     "el fichero de la base de datos no pudo ser abierto (no existe, sin permiso o en uso por otro programa)."},
    {&UpdaterTexts::conexaoAusente, "Arquivo de conexão [%1] não encontrado.",
     "Fichero de conexión [%1] no encontrado."},
    {&UpdaterTexts::conexaoIlegivel, "Arquivo de conexão [%1] não pôde ser lido: %2.",
     "Fichero de conexión [%1] no pudo ser leído: %2."},
    {&UpdaterTexts::chaveAusente, "Arquivo [%1]: a chave %2 não foi encontrada ou está vazia.",
     "Fichero [%1]: la clave %2 no fue encontrada o está vacía."},
    {&UpdaterTexts::tipoDesconhecido,
     "Arquivo [%1]: a chave [BANCODADOS] tem o valor [%2], que não é um tipo de banco de dados (ORACLE, INTERBASE, "
     "DB2 ou SQLSERVER); a conexão foi tentada como SQLSERVER.",
     "Fichero [%1]: la clave [BANCODADOS] tiene el valor [%2], que no es un tipo de base de datos (ORACLE, INTERBASE, "
     "DB2 o SQLSERVER); la conexión se intentó como SQLSERVER."},
};

} // namespace

// Picks the column once per row: idioma 1 takes the Portuguese text, idioma 2 the Spanish one, so
// with idioma 2 btnFechar becomes "Cerrar".
UpdaterTexts TextosDoIdioma(int idioma) {
    UpdaterTexts t;
    // Any other value, such as 0 or 3, returns the default-constructed struct: every message is
    // empty, with no fallback to Portuguese.
    if (idioma != 1 && idioma != 2) return t;
    for (const TextRow& row : kTexts)
        t.*row.field = QString::fromUtf8(idioma == 1 ? row.portugues : row.espanhol);
    return t;
}

} // namespace updater
