-- Internal mail: the mailbox on the main menu (fixed command 16000) and a few messages between the demo users.
INSERT INTO GER_MENU (MENU, MENU_PAI, DES_MENU, TIPO, ATIVO) VALUES (16000, NULL, 'Correio', 'F', 'S');
-- Every demo user may open it at each of the user's dealers.
INSERT INTO GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA)
    SELECT USUARIO, 16000, EMPRESA, REVENDA FROM GER_USUARIO_REVENDA;

INSERT INTO GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM, SITUACAO)
    VALUES (CURRENT_TIMESTAMP - 3, 2, 1, 'Fechamento do mês', 'O fechamento de peças está pronto para conferência.', 'L');
INSERT INTO GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM, SITUACAO)
    VALUES (CURRENT_TIMESTAMP - 1, 3, 1, 'Pedido de peças', 'Chegaram as pastilhas de freio do pedido 1520.', 'N');
INSERT INTO GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM, SITUACAO)
    VALUES (CURRENT_TIMESTAMP - 2, 1, 2, 'Reunião', 'Reunião com a equipe de vendas amanhã às 9h.', 'N');
