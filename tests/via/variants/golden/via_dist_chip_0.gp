set nokey


plot '-' w l
0 0
0 26
26 26
26 0
0 0


4 4
4 -3
-3 -3
-3 4
4 4


EOF

pause -1 'Press any key'
