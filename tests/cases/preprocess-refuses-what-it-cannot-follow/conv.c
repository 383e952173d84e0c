int bestaand;
