void convFillTables(void)
{
