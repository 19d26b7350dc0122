-- The update script compiled into the updater.
-- Nine tables of eleven entries; "@@ <table> <entry>" starts an entry, whose lines follow it (tables 1-9,
-- entries 1-11). Lines before the first entry are notes.
@@ 1 1
update GER_REVENDA
set UTILIZA_VEP = 'S';
