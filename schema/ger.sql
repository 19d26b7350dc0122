-- General tables: users, rights, menus, numbering, messages, sessions, logs, tax codes.
-- Text widths not given elsewhere follow the schema conventions (codes 10-20, names 60, e-mail 100,
-- folders and addresses 255, remarks 1000); yes/no columns are VARCHAR(1). Passwords and keys are stored
-- enciphered ("v1:" + base64), so their columns are sized for the ciphertext.

CREATE TABLE GER_AGENDAMENTO (
    MENU                            INTEGER NOT NULL,
    CONTADOR                        INTEGER NOT NULL,
    BOTAO                           VARCHAR(60),
    CONFIGURACAO                    BLOB SUB_TYPE TEXT,
    CORPO_MENSAGEM                  BLOB SUB_TYPE TEXT,
    DIA_GERACAO                     VARCHAR(10),
    DIRETORIO                       VARCHAR(255),
    EMAIL_DESTINO                   VARCHAR(255),
    EMPRESA                         INTEGER,
    FORMULARIO                      VARCHAR(60),
    FREQUENCIA                      VARCHAR(10),
    HORA_GERACAO                    TIMESTAMP,
    PANEL                           VARCHAR(60),
    PERIODO                         VARCHAR(2),
    PROCESSO                        INTEGER,
    PROGRAMA                        VARCHAR(255),
    REVENDA                         INTEGER,
    SITUACAO                        VARCHAR(1),
    ULTIMA_GERACAO                  TIMESTAMP,
    USUARIO                         INTEGER,
    CONSTRAINT PK_GER_AGENDAMENTO PRIMARY KEY (MENU, CONTADOR)
);

CREATE TABLE GER_APROVACAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    APROVACAO                       INTEGER NOT NULL,
    APROVADO                        VARCHAR(1),
    CONDICAO                        INTEGER,
    CONTATO                         INTEGER,
    FUNCAO                          INTEGER,
    PER_SOLICITADO                  NUMERIC(9,4),
    PER_SOLICITADO_MO               NUMERIC(9,4),
    USUARIO_APROV                   INTEGER,
    USUARIO_SOLIC                   INTEGER,
    VAL_APROVADO                    NUMERIC(15,2),
    VAL_SOLICITADO                  NUMERIC(15,2),
    VAL_SOLICITADO_MO               NUMERIC(15,2),
    CONSTRAINT PK_GER_APROVACAO PRIMARY KEY (EMPRESA, REVENDA, APROVACAO)
);

CREATE TABLE GER_CALENDARIO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    DTA_CALENDARIO                  TIMESTAMP NOT NULL,
    TIPO_DA_DATA                    VARCHAR(1),
    TIPO_FERIADO                    VARCHAR(1),
    ULTIMO_DIA                      VARCHAR(1),
    CONSTRAINT PK_GER_CALENDARIO PRIMARY KEY (EMPRESA, REVENDA, DTA_CALENDARIO)
);

CREATE TABLE GER_CODIGO_TRIBUTACAO (
    EMPRESA                         INTEGER NOT NULL,
    CODIGO_TRIBUTACAO               INTEGER NOT NULL,
    BASE_ICM                        NUMERIC(9,4),
    BASE_ICMS_NORMAL                NUMERIC(9,4),
    BCRED_ISEN_OUT                  VARCHAR(1),
    CODIGO_CST                      VARCHAR(3),
    DES_CODIGO_TRIBUTACAO           VARCHAR(60),
    OPERACAO_FISCAL                 VARCHAR(1),
    PCT_BASE_ICMS_RETIDO            NUMERIC(9,4),
    SUBSTITUICAO                    VARCHAR(1),
    CONSTRAINT PK_GER_CODIGO_TRIBUTACAO PRIMARY KEY (EMPRESA, CODIGO_TRIBUTACAO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE GER_CONFIGURACAO_CMC7 (
    NRO_BANCO                       INTEGER NOT NULL,
    NRO_DIGITOS_CONTA               INTEGER,
    CONSTRAINT PK_GER_CONFIGURACAO_CMC7 PRIMARY KEY (NRO_BANCO)
);

CREATE TABLE GER_CUSTO_RENTABILIDADE (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    DEPARTAMENTO                    INTEGER NOT NULL,
    ANO_MES                         INTEGER NOT NULL,
    PERCENTUAL                      NUMERIC(9,4),
    CONSTRAINT PK_GER_CUSTO_RENTABILIDADE PRIMARY KEY (EMPRESA, REVENDA, DEPARTAMENTO, ANO_MES)
);

CREATE TABLE GER_CUSTO_RENTABILIDADE_LOTE (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    DEPARTAMENTO                    INTEGER NOT NULL,
    ANO_MES                         INTEGER NOT NULL,
    LOTE_ECONOMICO                  VARCHAR(10) NOT NULL,
    PERCENTUAL                      NUMERIC(9,4),
    CONSTRAINT PK_GER_CUSTO_RENTABILIDADE_LOTE PRIMARY KEY (EMPRESA, REVENDA, DEPARTAMENTO, ANO_MES, LOTE_ECONOMICO)
);

CREATE TABLE GER_DADOS_PAF_ECF (
    UF                              VARCHAR(2) NOT NULL,
    LAUDO_MD5                       VARCHAR(50) NOT NULL,
    -- Enciphered private key; sized for the ciphertext.
    CHAVE_PRIVADA                   VARCHAR(4000),
    CHAVE_PUBLICA                   VARCHAR(2000),
    CNPJ_EMPRESA_DESENV             VARCHAR(18),
    CODIGO_MD5                      VARCHAR(50),
    ENDERECO_DESENV                 VARCHAR(60),
    INSCR_ESTADUAL_DESENV           VARCHAR(20),
    INSCR_MUNICIPAL_DESENV          VARCHAR(20),
    MD5_FRENTE_CAIXA_EXE            VARCHAR(50),
    NOME_COMERCIAL_PAF_ECF          VARCHAR(60),
    NOME_PARA_CONTATO_DESENV        VARCHAR(60),
    NUMERO_CREDENCIAMENTO_UF        VARCHAR(20),
    OUTROS_ARQ_ECE_COD_MD5          VARCHAR(255),
    PRINCIPAL_ARQUIVO_EXE           VARCHAR(255),
    RAZAO_SOCIAL_DESENV             VARCHAR(60),
    RELACAO_ECF_AUTORIZADOS         VARCHAR(1000),
    TELEFONE_DESENV                 VARCHAR(20),
    VERSAO                          VARCHAR(20),
    VERSAO_ER_PAF_ECF               VARCHAR(20),
    CONSTRAINT PK_GER_DADOS_PAF_ECF PRIMARY KEY (UF, LAUDO_MD5)
);

-- One-row table (also read in place of a dual table): no key.
CREATE TABLE GER_DBVERSAO (
    VERSAO                          VARCHAR(20),
    ATUALIZADO                      VARCHAR(1)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE GER_DEFAULT (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    FORMULARIO                      VARCHAR(60) NOT NULL,
    USUARIO                         INTEGER NOT NULL,
    CONTADOR                        INTEGER NOT NULL,
    CONFIGURACAO                    BLOB SUB_TYPE TEXT,
    TITULO                          VARCHAR(100),
    CONSTRAINT PK_GER_DEFAULT PRIMARY KEY (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR)
);

CREATE TABLE GER_DEPARTAMENTO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    DEPARTAMENTO                    INTEGER NOT NULL,
    COBRA_TAXA                      VARCHAR(1),
    IDENTIFICACAO                   VARCHAR(1),
    MODALIDADE                      VARCHAR(5),
    NFE_ENVIA_PDF                   VARCHAR(1),
    NOME                            VARCHAR(60),
    CONSTRAINT PK_GER_DEPARTAMENTO PRIMARY KEY (EMPRESA, REVENDA, DEPARTAMENTO)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE GER_DOCUMENTO (
    EMPRESA                         INTEGER NOT NULL,
    DOCUMENTO                       INTEGER NOT NULL,
    TIPO                            VARCHAR(1),
    CONSTRAINT PK_GER_DOCUMENTO PRIMARY KEY (EMPRESA, DOCUMENTO)
);

CREATE TABLE GER_ESTADO (
    UF                              VARCHAR(2) NOT NULL,
    COD_UF                          INTEGER,
    NOME                            VARCHAR(60),
    ORGAO_RECEPCAO_EVENTO_NFE       VARCHAR(5),
    CONSTRAINT PK_GER_ESTADO PRIMARY KEY (UF)
);

CREATE TABLE GER_FORMULARIO_CAPA (
    EMPRESA                         INTEGER NOT NULL,
    FORMULARIO                      INTEGER NOT NULL,
    DES_FORMULARIO                  VARCHAR(60),
    NF_E                            VARCHAR(1),
    NF_FATURA                       VARCHAR(1),
    SERIE                           VARCHAR(5),
    SERIE_CONTINGENCIA              VARCHAR(5),
    TIPO_FORMULARIO                 VARCHAR(2),
    CONSTRAINT PK_GER_FORMULARIO_CAPA PRIMARY KEY (EMPRESA, FORMULARIO)
);

CREATE TABLE GER_FUNCAO (
    FUNCAO                          INTEGER NOT NULL,
    DES_FUNCAO                      VARCHAR(60),
    MODULOS                         VARCHAR(100),
    TRATAMENTO                      VARCHAR(1),
    CONSTRAINT PK_GER_FUNCAO PRIMARY KEY (FUNCAO)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE GER_FUNCAO_USUARIO (
    USUARIO                         INTEGER NOT NULL,
    FUNCAO                          INTEGER NOT NULL,
    CONSTRAINT PK_GER_FUNCAO_USUARIO PRIMARY KEY (USUARIO, FUNCAO)
);

CREATE TABLE GER_GRID_USUARIO (
    USUARIO                         INTEGER NOT NULL,
    NOME_UNIT                       VARCHAR(60) NOT NULL,
    NOME_GRID                       VARCHAR(60) NOT NULL,
    CONTADOR                        INTEGER NOT NULL,
    CONFIGURACAO                    BLOB SUB_TYPE 0,
    DES_CONFIGURACAO                VARCHAR(100),
    CONSTRAINT PK_GER_GRID_USUARIO PRIMARY KEY (USUARIO, NOME_UNIT, NOME_GRID, CONTADOR)
);

CREATE TABLE GER_GRUPO (
    GRUPO                           INTEGER NOT NULL,
    DES_GRUPO                       VARCHAR(60),
    CONSTRAINT PK_GER_GRUPO PRIMARY KEY (GRUPO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE GER_GRUPO_MENU (
    GRUPO                           INTEGER NOT NULL,
    MENU                            INTEGER NOT NULL,
    CONSTRAINT PK_GER_GRUPO_MENU PRIMARY KEY (GRUPO, MENU)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE GER_IMPRESSORA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    IMPRESSORA                      VARCHAR(20) NOT NULL,
    CONSTRAINT PK_GER_IMPRESSORA PRIMARY KEY (EMPRESA, REVENDA, IMPRESSORA)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE GER_INSCR_ESTADUAL_ST (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    UF                              VARCHAR(2) NOT NULL,
    CONSTRAINT PK_GER_INSCR_ESTADUAL_ST PRIMARY KEY (EMPRESA, REVENDA, UF)
);

-- Surrogate key chosen: ID_LOG_ACESSO_MENU, filled from GEN_GER_LOG_ACESSO_MENU when an insert leaves it out.
CREATE TABLE GER_LOG_ACESSO_MENU (
    ID_LOG_ACESSO_MENU              BIGINT NOT NULL,
    DATAHORA_ACESSO                 TIMESTAMP,
    EMPRESA                         INTEGER,
    MENU                            INTEGER,
    REVENDA                         INTEGER,
    USUARIO                         INTEGER,
    CONSTRAINT PK_GER_LOG_ACESSO_MENU PRIMARY KEY (ID_LOG_ACESSO_MENU)
);

CREATE TABLE GER_LOG_CADASTROS (
    LOG_CADASTROS                   INTEGER NOT NULL,
    DTA_ALTERACAO                   TIMESTAMP,
    EMPRESA                         INTEGER,
    REVENDA                         INTEGER,
    TABELA                          VARCHAR(60),
    TIPO_ALTERACAO                  VARCHAR(1),
    USUARIO                         INTEGER,
    CONSTRAINT PK_GER_LOG_CADASTROS PRIMARY KEY (LOG_CADASTROS)
);

-- Surrogate key chosen: ID_LOG_CADASTROS_ITENS, filled from GEN_GER_LOG_CADASTROS_ITENS when an insert leaves it out.
CREATE TABLE GER_LOG_CADASTROS_ITENS (
    ID_LOG_CADASTROS_ITENS          BIGINT NOT NULL,
    CAMPO                           VARCHAR(60),
    CONTEUDO_CHAVE                  VARCHAR(200),
    LOG_CADASTROS                   INTEGER,
    VALOR_ANTERIOR                  VARCHAR(400),
    VALOR_ATUAL                     VARCHAR(400),
    CONSTRAINT PK_GER_LOG_CADASTROS_ITENS PRIMARY KEY (ID_LOG_CADASTROS_ITENS)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE GER_LOG_ENVIO_XML (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    SEQUENCIA                       INTEGER NOT NULL,
    CLIENTE                         INTEGER,
    DTA_EMISSAO_NOTA_FISCAL         TIMESTAMP,
    DTA_ENVIO_EMAIL                 TIMESTAMP,
    -- Width chosen: a recipient list as typed.
    E_MAIL                          VARCHAR(1000),
    NUMERO_NOTA_FISCAL              INTEGER,
    -- Width chosen: an occurrence holds the SMTP server's reply or a file path.
    OCORRENCIA_ENVIO                VARCHAR(1000),
    SERIE_NOTA_FISCAL               VARCHAR(5),
    CONSTRAINT PK_GER_LOG_ENVIO_XML PRIMARY KEY (EMPRESA, REVENDA, SEQUENCIA)
);

-- Surrogate key chosen: ID_LOG_ERRO, filled from GEN_GER_LOG_ERRO when an insert leaves it out.
CREATE TABLE GER_LOG_ERRO (
    ID_LOG_ERRO                     BIGINT NOT NULL,
    DTA_ERRO                        TIMESTAMP,
    EMESSAGE                        VARCHAR(4000),
    EMPRESA                         INTEGER,
    FORMULARIO                      VARCHAR(100),
    MENSAGEM                        VARCHAR(4000),
    REVENDA                         INTEGER,
    SQL                             BLOB SUB_TYPE TEXT,
    USUARIO                         INTEGER,
    CONSTRAINT PK_GER_LOG_ERRO PRIMARY KEY (ID_LOG_ERRO)
);

CREATE TABLE GER_MARCA (
    MARCA                           VARCHAR(10) NOT NULL,
    NOME_MARCA                      VARCHAR(60),
    CONSTRAINT PK_GER_MARCA PRIMARY KEY (MARCA)
);

CREATE TABLE GER_MENSAGEM (
    DTA_MENSAGEM                    TIMESTAMP NOT NULL,
    USUARIO_ORIGEM                  INTEGER NOT NULL,
    USUARIO_DESTINO                 INTEGER NOT NULL,
    -- Wider than the 40 characters the compose window takes: the system's own subjects are longer.
    ASSUNTO                         VARCHAR(60),
    MENSAGEM                        VARCHAR(2000),
    SITUACAO                        VARCHAR(1),
    SITUACAO_ORIGEM                 VARCHAR(1),
    CONSTRAINT PK_GER_MENSAGEM PRIMARY KEY (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO)
);

CREATE TABLE GER_MENU (
    MENU                            INTEGER NOT NULL,
    ATIVO                           VARCHAR(1),
    DES_MENU                        VARCHAR(100),
    DIR_TRABALHO                    VARCHAR(255),
    ICONE                           BLOB SUB_TYPE 0,
    MENU_PAI                        INTEGER,
    PARAMETROS                      VARCHAR(255),
    PROGRAMA                        VARCHAR(255),
    TIPO                            VARCHAR(1),
    TIPO_TELA                       VARCHAR(10),
    CONSTRAINT PK_GER_MENU PRIMARY KEY (MENU)
);

-- Surrogate key chosen: ID_MOTIVO, filled from GEN_GER_MOTIVO when an insert leaves it out.
-- The reasons are kept per dealer (EMPRESA, REVENDA), as the general module lists them.
CREATE TABLE GER_MOTIVO (
    ID_MOTIVO                       BIGINT NOT NULL,
    EMPRESA                         INTEGER,
    REVENDA                         INTEGER,
    DES_MOTIVO                      VARCHAR(60),
    TIPO_MOTIVO                     VARCHAR(10),
    CONSTRAINT PK_GER_MOTIVO PRIMARY KEY (ID_MOTIVO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE GER_MOTIVO_CAN_NFSE (
    CODIGO                          VARCHAR(6) NOT NULL,
    DESCRICAO                       VARCHAR(30),
    CONSTRAINT PK_GER_MOTIVO_CAN_NFSE PRIMARY KEY (CODIGO)
);

CREATE TABLE GER_NFE_AUTXML (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CLIENTE                         INTEGER NOT NULL,
    CONSTRAINT PK_GER_NFE_AUTXML PRIMARY KEY (EMPRESA, REVENDA, CLIENTE)
);

-- Surrogate key chosen: ID_NFE_HISTORICO, filled from GEN_GER_NFE_HISTORICO when an insert leaves it out.
CREATE TABLE GER_NFE_HISTORICO (
    ID_NFE_HISTORICO                BIGINT NOT NULL,
    CHAVE_ACESSO                    VARCHAR(44),
    DES_MOVIMENTO                   VARCHAR(60),
    -- Width chosen: the observation of an e-mail holds its recipient list.
    DES_OBSERVACAO                  VARCHAR(1000),
    DTA_MOVIMENTO                   TIMESTAMP,
    TIPO                            VARCHAR(10),
    USUARIO                         INTEGER,
    CONSTRAINT PK_GER_NFE_HISTORICO PRIMARY KEY (ID_NFE_HISTORICO)
);

CREATE TABLE GER_NFE_SERVIDOR (
    COD_SERVIDOR                    VARCHAR(60) NOT NULL,
    ATIVO                           VARCHAR(1),
    CRIADO                          VARCHAR(1),
    DTHR_ULTIMA_VERIFICACAO         TIMESTAMP,
    SERVIDOR_NFE_BKP                VARCHAR(60),
    CONSTRAINT PK_GER_NFE_SERVIDOR PRIMARY KEY (COD_SERVIDOR)
);

CREATE TABLE GER_NFE_WEBSERVICE (
    WS_UF                           VARCHAR(2) NOT NULL,
    ATIVO                           VARCHAR(1),
    CARTA_CORRECAO                  VARCHAR(255),
    DESCRICAO                       VARCHAR(60),
    DISTRIBUICAO_NFE                VARCHAR(255),
    HOM_CARTA_CORRECAO              VARCHAR(255),
    HOM_DISTRIBUICAO_NFE            VARCHAR(255),
    HOM_MANIFESTO_DEST              VARCHAR(255),
    HOM_NFECANCELAMENTO             VARCHAR(255),
    HOM_NFECONSULTAPROTOCOLO        VARCHAR(255),
    HOM_NFEEVENTO                   VARCHAR(255),
    HOM_NFEINUTILIZACAO             VARCHAR(255),
    HOM_NFERECEPCAO                 VARCHAR(255),
    HOM_NFERETRECEPCAO              VARCHAR(255),
    HOM_NFESTATUSSERVICO            VARCHAR(255),
    HOM_ORGAO_CANCEL                VARCHAR(5),
    HOM_ORGAO_CCORRECAO             VARCHAR(5),
    HOM_ORGAO_EVENTO                VARCHAR(5),
    HOM_ORGAO_MANDEST               VARCHAR(5),
    MANIFESTO_DEST                  VARCHAR(255),
    NFECANCELAMENTO                 VARCHAR(255),
    NFECONSULTAPROTOCOLO            VARCHAR(255),
    NFEEVENTO                       VARCHAR(255),
    NFEINUTILIZACAO                 VARCHAR(255),
    NFERECEPCAO                     VARCHAR(255),
    NFERETRECEPCAO                  VARCHAR(255),
    NFESTATUSSERVICO                VARCHAR(255),
    OPERACAO                        VARCHAR(1),
    PRO_CARTA_CORRECAO              VARCHAR(255),
    PRO_DISTRIBUICAO_NFE            VARCHAR(255),
    PRO_MANIFESTO_DEST              VARCHAR(255),
    PRO_NFECANCELAMENTO             VARCHAR(255),
    PRO_NFECONSULTAPROTOCOLO        VARCHAR(255),
    PRO_NFEEVENTO                   VARCHAR(255),
    PRO_NFEINUTILIZACAO             VARCHAR(255),
    PRO_NFERECEPCAO                 VARCHAR(255),
    PRO_NFERETRECEPCAO              VARCHAR(255),
    PRO_NFESTATUSSERVICO            VARCHAR(255),
    PRO_ORGAO_CANCEL                VARCHAR(5),
    PRO_ORGAO_CCORRECAO             VARCHAR(5),
    PRO_ORGAO_EVENTO                VARCHAR(5),
    PRO_ORGAO_MANDEST               VARCHAR(5),
    TIPO_AUTORIZADO                 VARCHAR(10),
    TIPO_SINCRONIA                  VARCHAR(10),
    VERSAO                          VARCHAR(10),
    CONSTRAINT PK_GER_NFE_WEBSERVICE PRIMARY KEY (WS_UF)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE GER_NFSE_PRESTADORA_LAYOUT (
    DESCRICAO                       VARCHAR(60) NOT NULL,
    TIPO                            VARCHAR(20),
    CONSTRAINT PK_GER_NFSE_PRESTADORA_LAYOUT PRIMARY KEY (DESCRICAO)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE GER_NUMERADOR (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NUMERADOR                       VARCHAR(60) NOT NULL,
    TABELA                          VARCHAR(60) NOT NULL,
    -- BIGINT: also keeps the last 15-digit NSU of the NF-e download.
    PROXIMO_NUMERO                  BIGINT,
    CONSTRAINT PK_GER_NUMERADOR PRIMARY KEY (EMPRESA, REVENDA, NUMERADOR, TABELA)
);

CREATE TABLE GER_OBJETIVO_DEPARTAMENTO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    DEPARTAMENTO                    INTEGER NOT NULL,
    ANO_MES                         INTEGER NOT NULL,
    PRAZO_MEDIO_PAGAMENTO           INTEGER,
    PRAZO_MEDIO_RECEBIMENTO         INTEGER,
    QTD_FUNCIONARIOS_ADM            INTEGER,
    QTD_PRODUTIVOS                  INTEGER,
    QTD_VEICULOS_OBJETIVO           INTEGER,
    QTD_VEICULOS_VENDIDOS           INTEGER,
    QTD_VENDEDORES                  INTEGER,
    VAL_BONUS_PECAS                 NUMERIC(15,2),
    VAL_COBERTURA_FIXA              NUMERIC(15,2),
    VAL_DESPESAS_ADM_CONCESSAO      NUMERIC(15,2),
    VAL_DESPESAS_SEMI_FIXAS         NUMERIC(15,2),
    VAL_DESPESA_PECAS               NUMERIC(15,2),
    VAL_DESPESA_SERVICOS            NUMERIC(15,2),
    VAL_DWP                         NUMERIC(15,2),
    VAL_FOLHA_PAGAMENTO             NUMERIC(15,2),
    VAL_ISC                         NUMERIC(15,2),
    VAL_MARGEM_PECAS                NUMERIC(15,2),
    VAL_OBJETIVO_COMPRA             NUMERIC(15,2),
    VAL_OBJETIVO_ESTOQUE            NUMERIC(15,2),
    VAL_OBJETIVO_PECAS              NUMERIC(15,2),
    VAL_OBJETIVO_SERVICOS           NUMERIC(15,2),
    VAL_OUTRAS_DESPESAS             NUMERIC(15,2),
    VAL_OUTRAS_RECEITAS             NUMERIC(15,2),
    VAL_RATEIO_ADMINISTRATIVO       NUMERIC(15,2),
    CONSTRAINT PK_GER_OBJETIVO_DEPARTAMENTO PRIMARY KEY (EMPRESA, REVENDA, DEPARTAMENTO, ANO_MES)
);

CREATE TABLE GER_OBSERVACAO_PADRAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    OBSERVACAO_PADRAO               INTEGER NOT NULL,
    ABREVIADA                       VARCHAR(30),
    OBSERVACAO                      VARCHAR(1000),
    CONSTRAINT PK_GER_OBSERVACAO_PADRAO PRIMARY KEY (EMPRESA, REVENDA, OBSERVACAO_PADRAO)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE GER_OPERACAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    OPERACAO                        INTEGER NOT NULL,
    DES_OPERACAO                    VARCHAR(60),
    DTA_OPERACAO                    TIMESTAMP,
    REFCRUZADA                      INTEGER,
    USUARIO                         INTEGER,
    CONSTRAINT PK_GER_OPERACAO PRIMARY KEY (EMPRESA, REVENDA, OPERACAO)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE GER_PORTARIA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    OPERACAO                        INTEGER NOT NULL,
    CONTADOR                        INTEGER NOT NULL,
    CLIENTE                         INTEGER,
    DTA_APROVACAO                   TIMESTAMP,
    DUPLICATA                       VARCHAR(4),
    NRO_APROVACAO                   INTEGER,
    OBSERVACAO                      VARCHAR(1000),
    REVENDA_TITULO                  INTEGER,
    SITUACAO                        VARCHAR(1),
    TIPO                            VARCHAR(10),
    TITULO                          INTEGER,
    USUARIO                         INTEGER,
    VAL_PAGAMENTO                   NUMERIC(15,2),
    CONSTRAINT PK_GER_PORTARIA PRIMARY KEY (EMPRESA, REVENDA, OPERACAO, CONTADOR)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE GER_REGISTRO_CAPA (
    PROCESSO                        VARCHAR(60) NOT NULL,
    CONSTRAINT PK_GER_REGISTRO_CAPA PRIMARY KEY (PROCESSO)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE GER_SESSAO_USUARIO (
    ID                              BIGINT NOT NULL,
    ACERTA_ESTOQUE                  VARCHAR(1),
    DTA_VALIDADE                    TIMESTAMP,
    EMPRESA                         INTEGER,
    ID_BANCO                        BIGINT,
    NOME_APLICATIVO                 VARCHAR(100),
    REVENDA                         INTEGER,
    USUARIO                         INTEGER,
    CONSTRAINT PK_GER_SESSAO_USUARIO PRIMARY KEY (ID)
);

-- Surrogate key chosen: ID_SOBRE, filled from GEN_GER_SOBRE when an insert leaves it out.
CREATE TABLE GER_SOBRE (
    ID_SOBRE                        BIGINT NOT NULL,
    DES_CLIENTE                     VARCHAR(100),
    OPCAO_MENU                      INTEGER,
    PROGRAMA                        VARCHAR(100),
    SCRIPT                          VARCHAR(50),
    VER_BD                          VARCHAR(10),
    VER_PROGRAMA                    VARCHAR(10),
    CONSTRAINT PK_GER_SOBRE PRIMARY KEY (ID_SOBRE)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE GER_TIPOVIA (
    TIPOVIA                         VARCHAR(8) NOT NULL,
    DES_TIPOVIA                     VARCHAR(60),
    CONSTRAINT PK_GER_TIPOVIA PRIMARY KEY (TIPOVIA)
);

CREATE TABLE GER_USUARIO (
    USUARIO                         INTEGER NOT NULL,
    ATIVO                           VARCHAR(1),
    CARGO                           INTEGER,
    CPF                             BIGINT,
    DTA_ULT_TROCA_SENHA             TIMESTAMP,
    EMAIL                           VARCHAR(100),
    GERENTE                         INTEGER,
    GRUPO                           INTEGER,
    INTERVALO_MSG                   INTEGER,
    IP                              VARCHAR(50),
    LIMITE_CREDITO                  NUMERIC(15,2),
    LOGIN                           VARCHAR(30),
    NFE_SERVICO_SENHA_ACESSO        VARCHAR(320),
    NOME                            VARCHAR(60),
    PCTDESC_PERMITIDO               NUMERIC(9,4),
    PCTDESC_PERMITIDO_MO            NUMERIC(9,4),
    POLITICA_VENDAPC                VARCHAR(1),
    QTD_VISITAS_DIA                 INTEGER,
    RAMAL_TELEFONICO                VARCHAR(10),
    RECEBE_ACAO_CORRETIVA           VARCHAR(1),
    SENHA                           VARCHAR(320),
    SKIN                            VARCHAR(60),
    STATUS                          VARCHAR(1),
    TEMPO_MAXIMO                    INTEGER,
    TIPO_TELA_AUTORIZACAO           VARCHAR(1),
    TIPO_TELA_SOLICITACAO           VARCHAR(1),
    UTILIZAR_SESSAO_UNICA           VARCHAR(1),
    CONSTRAINT PK_GER_USUARIO PRIMARY KEY (USUARIO)
);

CREATE TABLE GER_USUARIO_GRID (
    USUARIO                         INTEGER NOT NULL,
    NOME_UNIT                       VARCHAR(60) NOT NULL,
    NOME_GRID                       VARCHAR(60) NOT NULL,
    NOME_CAMPO                      VARCHAR(60) NOT NULL,
    FIXO                            VARCHAR(1),
    LARGURA                         INTEGER,
    POSICAO                         INTEGER,
    TITULO_CAMPO                    VARCHAR(100),
    CONSTRAINT PK_GER_USUARIO_GRID PRIMARY KEY (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE GER_USUARIO_MENU (
    USUARIO                         INTEGER NOT NULL,
    MENU                            INTEGER NOT NULL,
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    POP_UP                          VARCHAR(1),
    CONSTRAINT PK_GER_USUARIO_MENU PRIMARY KEY (USUARIO, MENU, EMPRESA, REVENDA)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE GER_USUARIO_REVENDA (
    USUARIO                         INTEGER NOT NULL,
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CAIXA                           INTEGER,
    IMPRESSORA                      VARCHAR(20),
    NOTIFICACAO_PECA                VARCHAR(1),
    PADRAO                          VARCHAR(1),
    VISUALIZAR_VENDEDORES           VARCHAR(1),
    CONSTRAINT PK_GER_USUARIO_REVENDA PRIMARY KEY (USUARIO, EMPRESA, REVENDA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE GER_USUARIO_ROMANEIO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    USUARIO                         INTEGER NOT NULL,
    CONSTRAINT PK_GER_USUARIO_ROMANEIO PRIMARY KEY (EMPRESA, REVENDA, USUARIO)
);
