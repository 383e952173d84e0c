void convFillTables(void)
{


/* Vul signaalgroep conversie tabel */
 /* ---------------------------- */

   convSGItoSGN[0] = 2;
   convSGItoSGN[1] = 3;
   convSGItoSGN[2] = 5;
   convSGItoSGN[3] = 8;
   convSGItoSGN[4] = 9;
   convSGItoSGN[5] = 11;
   convSGItoSGN[6] = 22;
   convSGItoSGN[7] = 24;
   convSGItoSGN[8] = 28;
   convSGItoSGN[9] = 31;
   convSGItoSGN[10] = 32;
   convSGItoSGN[11] = 38;


 /* Vul detector conversie tabel */
 /* ---------------------------- */

   convDTItoSGN[0] = 2;
   convDTItoDTN[0] = 1;
   convDTItoSGN[1] = 2;
   convDTItoDTN[1] = 2;
   convDTItoSGN[2] = 2;
   convDTItoDTN[2] = 3;
   convDTItoSGN[3] = 2;
   convDTItoDTN[3] = 4;
   convDTItoSGN[4] = 3;
   convDTItoDTN[4] = 1;
   convDTItoSGN[5] = 3;
   convDTItoDTN[5] = 2;
   convDTItoSGN[6] = 3;
   convDTItoDTN[6] = 3;
   convDTItoSGN[7] = 3;
   convDTItoDTN[7] = 4;
   convDTItoSGN[8] = 5;
   convDTItoDTN[8] = 1;
   convDTItoSGN[9] = 5;
   convDTItoDTN[9] = 2;
   convDTItoSGN[10] = 