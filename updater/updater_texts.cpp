#include "updater/updater_texts.h"

namespace updater {

UpdaterTexts TextosDoIdioma(int idioma) {
    UpdaterTexts t;
    // Both languages ask these two in Portuguese: they come with the version packages for Brazil.
    const QString versao212 = QStringLiteral(
        "Atenção!\nAntes de continuar, assista ao tutorial sobre o novo processo de Serviços Periódicos, "
        "entregue com o pacote desta versão.\nApós este script, execute o programa conversor de Serviços "
        "Periódicos.\nO sistema ficará bloqueado até o término da conversão, e todos os clientes devem "
        "executar este processo.\nDeseja continuar?");
    const QString versao301U02 = QStringLiteral(
        "Atenção!\nApós este script, execute o programa conversor do Fechamento Mensal, entregue com o pacote "
        "desta versão.\nA conversão pode levar alguns minutos, e o sistema ficará bloqueado até o seu "
        "término.\nDeseja continuar?");
    if (idioma == 1) {
        t.caption = QStringLiteral("Quindle");
        t.labDescr = QStringLiteral("Atualizando Banco de Dados");
        t.btnExecutar = QStringLiteral("Executar");
        t.btnFechar = QStringLiteral("Fechar");
        t.sPvMsgErroBD = QStringLiteral("Erro tentando conectar com o Banco de Dados");
        t.sPvMsgVersaoIncorreta =
            QStringLiteral("Versão do Banco de Dados Incorreta!\nVersão Atual do Banco [%1] \nVersão esperada [%2].\n"
                           "Processo será encerrado!");
        t.sPvMsgVersaoTeste = QStringLiteral(
            "Esta versão é exclusiva para testes!\nA execução deste script na área de produção \nirá resultar "
            "na inutilização da base para uso \ncom a versão estável do sistema.\nEsta realmente é a sua base "
            "de testes?");
        t.sPvMsgDataValidade = QStringLiteral("Data de Validade do Script Expirada [%1].\nProcesso será encerrado.");
        t.sPvMsgComando = QStringLiteral("Comando:");
        t.sPvMsgErro = QStringLiteral("Erro:");
        t.sPvMsgBase = QStringLiteral("Base");
        t.sPvMsgData = QStringLiteral("Data");
        t.sPvMsgErroAbrirLog = QStringLiteral("Não foi possível abrir o arquivo de LOG!");
        t.finalizado = QStringLiteral("SQL Finalizado. Veja Arquivo de LOG - %1");
        t.scriptSemTerminador =
            QStringLiteral("O script termina sem \";\" no comando:\n%1\nNenhum comando foi executado.");
        t.senhaAusente = QStringLiteral("Arquivo de senha [%1] não encontrado.");
        t.procedimentoInvalido = QStringLiteral("Nome de procedimento inválido: %1");
        t.execucaoAutomatica = QStringLiteral("Execução automática - resposta: %1");
    } else if (idioma == 2) {
        t.caption = QStringLiteral("Actualiza Base de Datos (Script)");
        t.labDescr = QStringLiteral("Actualizando Banco de Datos");
        t.btnExecutar = QStringLiteral("Ejecutar");
        t.btnFechar = QStringLiteral("Cerrar");
        t.sPvMsgErroBD = QStringLiteral("Error al intentar conectar con el Banco de Datos");
        t.sPvMsgVersaoIncorreta = QStringLiteral(
            "¡Versión del Banco de Datos Incorrecta!\nVersión Actual del Banco [%1] \nVersión esperada [%2].\n"
            "¡Proceso será cerrado!");
        t.sPvMsgVersaoTeste = QStringLiteral(
            "¡Esta versión es exclusiva para pruebas!\nLa ejecución de este script en el área de producción \n"
            "inutilizará la base para uso \ncon la versión estable del sistema.\n¿Esta es realmente su base de "
            "pruebas?");
        t.sPvMsgDataValidade = QStringLiteral("Fecha de Validez del Script Expirada [%1].\nProceso será cerrado.");
        t.sPvMsgComando = QStringLiteral("Comando:");
        t.sPvMsgErro = QStringLiteral("Error:");
        t.sPvMsgBase = QStringLiteral("Base");
        t.sPvMsgData = QStringLiteral("Fecha");
        t.sPvMsgErroAbrirLog = QStringLiteral("¡No fue posible abrir el fichero de LOG!");
        t.finalizado = QStringLiteral("SQL Finalizado. Vea el fichero de LOG - %1");
        t.scriptSemTerminador =
            QStringLiteral("El script termina sin \";\" en el comando:\n%1\nNingún comando fue ejecutado.");
        t.senhaAusente = QStringLiteral("Fichero de contraseña [%1] no encontrado.");
        t.procedimentoInvalido = QStringLiteral("Nombre de procedimiento inválido: %1");
        t.execucaoAutomatica = QStringLiteral("Ejecución automática - respuesta: %1");
    } else {
        return t;
    }
    t.confirmacaoVersao212 = versao212;
    t.confirmacaoVersao301U02 = versao301U02;
    return t;
}

} // namespace updater
