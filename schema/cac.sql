-- Customer service: contacts, follow-ups, campaigns, parameters.
-- Text widths not given elsewhere follow the schema conventions (codes 10-20, names 60, e-mail 100,
-- folders and addresses 255, remarks 1000); yes/no columns are VARCHAR(1). Passwords and keys are stored
-- enciphered ("v1:" + base64), so their columns are sized for the ciphertext.

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE CAC_AGENDA_PESQUISA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    AGENDA_PESQUISA                 INTEGER NOT NULL,
    TIPO_PESQUISA                   VARCHAR(10),
    CONSTRAINT PK_CAC_AGENDA_PESQUISA PRIMARY KEY (EMPRESA, REVENDA, AGENDA_PESQUISA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE CAC_CAMPANHA (
    EMPRESA                         INTEGER NOT NULL,
    CAMPANHA                        INTEGER NOT NULL,
    DES_CAMPANHA                    VARCHAR(60),
    DTA_VALIDADE_FIM                TIMESTAMP,
    DTA_VALIDADE_INI                TIMESTAMP,
    TIPO                            VARCHAR(10),
    CONSTRAINT PK_CAC_CAMPANHA PRIMARY KEY (EMPRESA, CAMPANHA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE CAC_CARGO (
    EMPRESA                         INTEGER NOT NULL,
    CARGO                           INTEGER NOT NULL,
    CARGO_SUBSTITUTO                INTEGER,
    DES_CARGO                       VARCHAR(60),
    CONSTRAINT PK_CAC_CARGO PRIMARY KEY (EMPRESA, CARGO)
);

CREATE TABLE CAC_CONTATO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTATO                         INTEGER NOT NULL,
    AGENDA_PESQUISA                 INTEGER,
    ANO_AGENDAMENTO                 INTEGER,
    ATIVO_PASSIVO                   VARCHAR(1),
    CAMPANHA                        INTEGER,
    CELULAR_SMS                     INTEGER,
    CHASSI                          VARCHAR(25),
    CLIENTE                         INTEGER,
    CONTATO_FORD                    INTEGER,
    CONTATO_ORIGEM_SMS              INTEGER,
    CONTATO_POSVENDA                INTEGER,
    DDD_1                           INTEGER,
    DDD_CELULAR_SMS                 INTEGER,
    DEPARTAMENTO                    INTEGER,
    -- Width chosen: the text of an SMS contact is kept here.
    DES_CONTATO                     VARCHAR(500),
    DTA_CONTATO                     TIMESTAMP,
    DTA_FECHAMENTO                  TIMESTAMP,
    FORMA_CADASTRO                  VARCHAR(1),
    FORMA_CONTATO                   INTEGER,
    MES_AGENDAMENTO                 INTEGER,
    NRO_OS                          INTEGER,
    ORIGEM                          VARCHAR(1),
    ORIGEM_TRAFEGO                  INTEGER,
    PAIS_CELULAR_SMS                INTEGER,
    RESULTADO                       VARCHAR(1),
    RETORNO_CAMPANHA                VARCHAR(10),
    SITUACAO                        VARCHAR(10),
    SMS                             VARCHAR(500),
    STATUS_SMS                      VARCHAR(10),
    SUB_TIPO_CONTATO                INTEGER,
    TELEFONE_1                      INTEGER,
    TIPO_CONTATO                    INTEGER,
    TIPO_FROTA                      INTEGER,
    TIPO_REVISAO_SERVICO            INTEGER,
    TIPO_SISTEMATICA                VARCHAR(10),
    TIPO_SMS                        VARCHAR(1),
    USUARIO_ABRIU                   INTEGER,
    USUARIO_ENCAMINHADO             INTEGER,
    USUARIO_ENCAMINHADO_ORIGINAL    INTEGER,
    CONSTRAINT PK_CAC_CONTATO PRIMARY KEY (EMPRESA, REVENDA, CONTATO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE CAC_FORMA_CONTATO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    FORMA_CONTATO                   INTEGER NOT NULL,
    INDICADOR_PRESENCA              INTEGER,
    CONSTRAINT PK_CAC_FORMA_CONTATO PRIMARY KEY (EMPRESA, REVENDA, FORMA_CONTATO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE CAC_FREQUENCIA_VISITA (
    TAMANHO_FROTA                   INTEGER NOT NULL,
    PROPENSAO_COMPRA                INTEGER NOT NULL,
    FREQUENCIA                      INTEGER,
    CONSTRAINT PK_CAC_FREQUENCIA_VISITA PRIMARY KEY (TAMANHO_FROTA, PROPENSAO_COMPRA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE CAC_FREQUENCIA_VISITA_REGIAO (
    REGIAO                          VARCHAR(20) NOT NULL,
    TAMANHO_FROTA                   INTEGER NOT NULL,
    PROPENSAO_COMPRA                INTEGER NOT NULL,
    FREQUENCIA                      INTEGER,
    CONSTRAINT PK_CAC_FREQUENCIA_VISITA_REGIAO PRIMARY KEY (REGIAO, TAMANHO_FROTA, PROPENSAO_COMPRA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE CAC_INTERESSE (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTATO                         INTEGER NOT NULL,
    INTERESSE                       INTEGER NOT NULL,
    POSSIBILIDADE_FECHAR            INTEGER,
    CONSTRAINT PK_CAC_INTERESSE PRIMARY KEY (EMPRESA, REVENDA, CONTATO, INTERESSE)
);

-- Key taken from how the rows are used: one row per key value. Widths chosen: the brand, model and
-- place-of-purchase columns of the classification criteria hold lists.
CREATE TABLE CAC_PARAMETRO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CLASSIFICA_CLIENTE_ESPECIAL     VARCHAR(20),
    CONDICAO_C1                     INTEGER,
    CONDICAO_C2                     INTEGER,
    CONDICAO_C3                     INTEGER,
    ENVIAR_MENSAGEM_SMS             VARCHAR(1),
    FERIADO_NACIONAL                VARCHAR(1),
    FORMA_CONTATO_CON               INTEGER,
    FORMA_CONTATO_SEG               INTEGER,
    FORMA_CONTATO_SMS               INTEGER,
    HORA_ALERTA_FIM                 VARCHAR(5),
    HORA_ALERTA_INI                 VARCHAR(5),
    INTEGRACAO_CENTRAL_TELEFONICA   VARCHAR(1),
    LOCAL_COMPRA_C1                 VARCHAR(255),
    LOCAL_COMPRA_C2                 VARCHAR(255),
    LOCAL_COMPRA_C3                 VARCHAR(255),
    MARCA_C1                        VARCHAR(255),
    MARCA_C2                        VARCHAR(255),
    MARCA_C3                        VARCHAR(255),
    MODELO_C1                       VARCHAR(255),
    MODELO_C2                       VARCHAR(255),
    MODELO_C3                       VARCHAR(255),
    MOSTRAR_CAMPANHAS               VARCHAR(1),
    NRO_VEICULO_C1                  INTEGER,
    NRO_VEICULO_C2                  INTEGER,
    NRO_VEICULO_C3                  INTEGER,
    ORIGEM_TRAFEGO_CON              INTEGER,
    ORIGEM_TRAFEGO_SEG              INTEGER,
    ORIGEM_TRAFEGO_SMS              INTEGER,
    PAIS_CELULAR_PADRAO             INTEGER,
    PERIODO_AQUISICAO_C1            INTEGER,
    PERIODO_AQUISICAO_C2            INTEGER,
    PERIODO_AQUISICAO_C3            INTEGER,
    REVISAO_C1                      VARCHAR(20),
    REVISAO_C2                      VARCHAR(20),
    REVISAO_C3                      VARCHAR(20),
    SMS_ABERTURA_OS                 VARCHAR(1),
    SMS_ABERTURA_OS_CARTA           INTEGER,
    SMS_AGENDA                      VARCHAR(1),
    SMS_AGENDA_CARTA                INTEGER,
    SMS_AGENDA_TEMPO                INTEGER,
    SMS_ANIVER                      VARCHAR(1),
    SMS_ANIVER_CARTA                INTEGER,
    SMS_CONCLUSAO_OS                VARCHAR(1),
    SMS_CONCLUSAO_OS_CARTA          INTEGER,
    SMS_ENTREGA_HORA                TIMESTAMP,
    SMS_ENTREGA_VEI                 VARCHAR(1),
    SMS_ENTREGA_VEI_CARTA           INTEGER,
    SMS_INICIO_OS                   VARCHAR(1),
    SMS_INICIO_OS_CARTA             INTEGER,
    SMS_ORCAMENTO                   VARCHAR(1),
    SMS_ORCAMENTO_CARTA             INTEGER,
    SMS_OS_EXTERNA                  VARCHAR(1),
    SMS_OS_GARANTIA                 VARCHAR(1),
    SMS_OS_INTERNA                  VARCHAR(1),
    SMS_OS_REVISAO                  VARCHAR(1),
    SMS_PECA_REQ                    VARCHAR(1),
    SMS_PECA_REQ_CARTA              INTEGER,
    SMS_RECALL                      VARCHAR(1),
    SMS_RECALL_CARTA                INTEGER,
    SMS_REVISAO                     VARCHAR(1),
    SMS_REVISAO_CARTA               INTEGER,
    SMS_SEGURO                      VARCHAR(1),
    SMS_SEGURO_CARTA                INTEGER,
    SUB_TIPO_CONTATO_CON            INTEGER,
    SUB_TIPO_CONTATO_SEG            INTEGER,
    SUB_TIPO_CONTATO_SMS            INTEGER,
    TIPO_CONTATO_CON                INTEGER,
    TIPO_CONTATO_SEG                INTEGER,
    TIPO_CONTATO_SMS                INTEGER,
    TIPO_VEICULO_C1                 VARCHAR(10),
    TIPO_VEICULO_C2                 VARCHAR(10),
    TIPO_VEICULO_C3                 VARCHAR(10),
    CONSTRAINT PK_CAC_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE CAC_PROVIDENCIA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTATO                         INTEGER NOT NULL,
    PROVIDENCIA                     INTEGER NOT NULL,
    ATIVO_PASSIVO                   VARCHAR(1),
    CELULAR_SMS                     INTEGER,
    DDD_CELULAR_SMS                 INTEGER,
    -- Width chosen: the text of an SMS follow-up is kept here.
    DES_PROVIDENCIA                 VARCHAR(500),
    DTA_PROVIDENCIA                 TIMESTAMP,
    FORMA_CONTATO                   INTEGER,
    PAIS_CELULAR_SMS                INTEGER,
    PROVIDENCIA_ENCERRADA           VARCHAR(1),
    SMS                             VARCHAR(500),
    STATUS_SMS                      VARCHAR(10),
    SUB_TIPO_PROVIDENCIA            VARCHAR(20),
    TIPO_FROTA                      INTEGER,
    TIPO_PROVIDENCIA                VARCHAR(10),
    TIPO_SMS                        VARCHAR(1),
    USUARIO                         INTEGER,
    USUARIO_ENCAMINHADO             INTEGER,
    CONSTRAINT PK_CAC_PROVIDENCIA PRIMARY KEY (EMPRESA, REVENDA, CONTATO, PROVIDENCIA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE CAC_RESPOSTA (
    CLIENTE                         INTEGER NOT NULL,
    QUESTIONARIO                    INTEGER NOT NULL,
    DTA_RESPOSTA                    TIMESTAMP NOT NULL,
    MOTIVO                          VARCHAR(255),
    RESPOSTA                        VARCHAR(255),
    CONSTRAINT PK_CAC_RESPOSTA PRIMARY KEY (CLIENTE, QUESTIONARIO, DTA_RESPOSTA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE CAC_TEXTO_CARTA (
    EMPRESA                         INTEGER NOT NULL,
    TEXTO_CARTA                     INTEGER NOT NULL,
    TEXTO                           VARCHAR(4000),
    CONSTRAINT PK_CAC_TEXTO_CARTA PRIMARY KEY (EMPRESA, TEXTO_CARTA)
);

CREATE TABLE FOR_FORD_FACIL (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTATO                         INTEGER NOT NULL,
    PROVIDENCIA                     INTEGER NOT NULL,
    INTERESSE                       INTEGER,
    PROPOSTA                        INTEGER,
    SITUACAO                        INTEGER,
    TIPO_REMESSA                    VARCHAR(10),
    VEICULO                         VARCHAR(20),
    CONSTRAINT PK_FOR_FORD_FACIL PRIMARY KEY (EMPRESA, REVENDA, CONTATO, PROVIDENCIA)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE FOR_PARAMETRO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    FAT_AJUSTE_BA                   DOUBLE PRECISION,
    FAT_AJUSTE_SP                   DOUBLE PRECISION,
    FREQUENCIA_AGENDA               INTEGER,
    FREQUENCIA_LEADS                INTEGER,
    OPC_CALC_REPOS                  VARCHAR(20),
    PERC_FIDELIDADE                 DOUBLE PRECISION,
    TOLERANCIA_FP9                  INTEGER,
    USU_EMAIL_FP9                   VARCHAR(100),
    CONSTRAINT PK_FOR_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);
